#pragma once

// The self-scroll speed of a tall screen, as a person gives it (rows a
// second) and as the extension holds it (sixteenths of a scan line a frame,
// formats/block_extension.h): one byte, so 1 to 255 sixteenths, about 0.14
// to 69.9 rows of 16 scan lines a second at the display's 70.087 frames a
// second.

#include <cstdint>
#include <optional>
#include <string>

namespace author {

// Tall art scrolls by itself at 3 rows a second unless told otherwise: a
// viewer who does not know the keys still sees the whole piece, slowly
// enough to read, and any key takes over at once.
constexpr double kDefaultSelfScrollRowsPerSecond = 3.0;

// The byte for `rowsPerSecond`, rounded to the nearest sixteenth; 0 for 0
// (off). Nothing, with `error` saying the range, for a speed the byte
// cannot hold.
std::optional<uint8_t> selfScrollByte(double rowsPerSecond, std::string& error);

// The byte's speed in rows a second.
double selfScrollRowsPerSecond(uint8_t selfScroll);

}  // namespace author
