#pragma once

// The player's shared value types. Plain fixed-size records: the player never
// allocates.

#include <stdint.h>

namespace core {

constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kScreenRows = 25;
constexpr uint16_t kRowBytes = kScreenColumns * 2;
// Where the last row starts in text memory.
constexpr uint16_t kBottomRowOffset = (kScreenRows - 1) * kRowBytes;

// 25 rows of 80 cells, each a character code byte then an attribute byte.
struct ScreenImage {
    uint8_t bytes[kScreenRows * kRowBytes];
};

// 256 glyphs of 16 scan lines, one byte per line, top line first.
struct FontImage {
    uint8_t bytes[256 * 16];
};

// 256 DAC entries of red, green, blue.
struct Palette {
    uint8_t bytes[256 * 3];
};

// A length byte followed by that many characters.
struct ShortString {
    uint8_t length;
    uint8_t chars[255];
};

}  // namespace core
