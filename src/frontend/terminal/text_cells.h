#pragma once

// A frame as 80 x 25 character cells, for a display made of cells (a
// terminal): each cell shows the text row that the frame's scan line
// through the cell's middle showed, so effects that move the picture by
// scan lines (a preset row scan, small cells) move whole rows when they
// have moved far enough. Colours come from the DAC through the palette
// registers as the frame shows them; blinking characters and the cursor
// follow the frame's blink phases.

#include <array>
#include <cstdint>

#include "pc/vga/frame.h"
#include "pc/vga/vga.h"

namespace frontend {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

struct TextCell {
    char32_t character = U' ';
    uint32_t foreground = 0;  // packed as pc::vga::packRgba
    uint32_t background = 0;
    bool operator==(const TextCell&) const = default;
};

using TextScreen = std::array<TextCell, kTextColumns * kTextRows>;

void textCellsOf(const pc::vga::Frame& frame, const pc::vga::Vga& vga, TextScreen& screen);

}  // namespace frontend
