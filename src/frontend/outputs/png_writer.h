#pragma once

// Screenshots for the headless front end. A frame is a block of 32-bit
// pixels whose bytes lie in memory in the order R, G, B, A (on a
// little-endian host each word reads 0xAABBGGRR); rows run top to bottom,
// each `rowStridePixels` from the one before (a frame of 8-dot cells is
// written 640 wide from lines stored 720 apart), or with no padding between
// them where no stride is given.

#include <stdint.h>

#include <string>
#include <vector>

namespace frontend {

// Writes the frame as an 8-bit RGB PNG, dropping alpha. The file holds only
// the image itself (no time stamp, text or other chunk that varies between
// runs), so identical frames give byte-identical files. The PNG is written
// to a temporary file in the same folder and renamed over `path` once
// complete, so a reader never sees a half-written file and a failure leaves
// nothing behind. Returns false and sets `error` on failure.
bool writePng(const std::string& path, const uint32_t* rgbaPixels, int width, int height,
              std::string& error);
bool writePng(const std::string& path, const uint32_t* rgbaPixels, int width, int height, int rowStridePixels,
              std::string& error);

// Decodes an 8-bit RGB or RGBA PNG (interlaced or not) into the layout
// above; alpha is 0xFF where the file has none. Any other bit depth or
// colour type is refused. `pixels`, `width` and `height` are replaced only
// on success. Returns false and sets `error` on failure.
bool readPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error);

}  // namespace frontend
