#pragma once

// What a web page shows before it plays: the presentation's revealed screen
// (the frame the headless player shows while it waits for Enter, prompt
// included) as the poster, and a 32x32 favicon drawn from it.

#include <cstdint>
#include <string>
#include <vector>

#include "author/commands/presentation_inputs.h"
#include "pc/vga/frame.h"

namespace author {

struct PosterImage {
    std::vector<uint32_t> pixels;  // R, G, B, A bytes in memory order, row by row
    int width = 0;
    int height = 0;
};

// A poster's size, for what names it without its pixels (a page's link
// preview).
struct PosterSize {
    int width = 0;
    int height = 0;
};

// Plays the presentation headless (Enter a second after it first waits)
// and keeps the last frame before the Enter: a tall screen's first 25 rows,
// as a viewer opens it, since the art scrolls by itself only after two
// seconds of the wait. The poster is as wide as that frame shows: 720, or
// 640 for 8-dot cells.
bool renderPoster(const common::ExtendedBlock& presentation, PosterImage& poster, std::string& error);

// The pixels `frame` shows (its width of each line, not the border stored
// past a frame of 8-dot cells), as a poster.
PosterImage pictureOf(const pc::vga::Frame& frame);

// A square taken from the middle of the poster as the screen showed it (at
// 4:3, so 540 of 720 columns, or 480 of 640, for all 400 rows), each pixel
// the mean of its part.
PosterImage faviconOf(const PosterImage& poster, int side);

// Base64 of bytes, as a data URL carries them.
std::string base64(const std::vector<uint8_t>& bytes);

}  // namespace author
