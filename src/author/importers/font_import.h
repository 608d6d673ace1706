#pragma once

// Importing a person's font for the presentation: 256 glyphs 8 pixels wide
// and 16 lines high, one byte a line with the leftmost pixel in the top bit,
// in code page 437 order, as the VGA's character generator takes them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace author {

// Takes, by content rather than name: a raw font of exactly 4096 bytes; a
// PSF1 or PSF2 font of 256 glyphs of 8x16 (a Unicode table, if it has one,
// puts its glyphs in code page 437 order); or an XBin file's own font.
// `bytes` is the file already decompressed. On failure returns false with
// `error` saying why and `font` untouched.
bool importFontData(std::span<const uint8_t> bytes, std::array<uint8_t, 4096>& font,
                    std::string& error);

// Reads the file at `path`, gzip-compressed or not, and imports it as above.
// Errors start with the path.
bool importFont(const std::string& path, std::array<uint8_t, 4096>& font, std::string& error);

// Reads the file at `path` as a font of 256 glyphs `height` lines high (1
// to 32), for cells of that height: a raw font of 256 * height bytes, or a
// PSF font of that height (in code page 437 order by its Unicode table, if
// it has one). Errors start with the path.
bool importFontOfHeight(const std::string& path, uint8_t height, std::vector<uint8_t>& glyphs, std::string& error);

}  // namespace author
