#include "frontend/terminal/palette_colours.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/vga/text_colours.h"

namespace {

using pc::vga::packRgba;

// The text colours of a freshly started PC (mode 3's palette registers and
// the BIOS's DAC), in the VGA's order, each to the ANSI colour of its name:
// the VGA counts blue as bit 0 and ANSI counts red so, so a channel swap or
// a bright colour taken for a normal one picks another.
TEST(PaletteColours, TheDefaultTextColoursFindTheirOwnAnsiColours) {
    pc::Machine machine;
    constexpr uint8_t kAnsiOfVga[16] = {
        0,   // black
        4,   // blue
        2,   // green
        6,   // cyan
        1,   // red
        5,   // magenta
        3,   // brown: yellow
        7,   // light grey: white
        8,   // dark grey: bright black
        12,  // light blue
        10,  // light green
        14,  // light cyan
        9,   // light red
        13,  // light magenta
        11,  // yellow: bright yellow
        15,  // white: bright white
    };
    for (uint8_t colour = 0; colour < 16; ++colour) {
        const uint32_t rgb = pc::vga::dacColour(
            machine.vga().dac(), pc::vga::attributeToDacIndex(machine.vga().attributeRegisters(), colour));
        EXPECT_EQ(frontend::nearestAnsiColour(rgb), kAnsiOfVga[colour]) << "text colour " << int{colour};
    }
}

TEST(PaletteColours, OtherColoursFindTheNearestAnsiColour) {
    struct Case {
        uint32_t colour;
        uint8_t ansi;
    };
    const Case cases[] = {
        {packRgba(100, 100, 100), 8}, {packRgba(140, 140, 140), 7},  {packRgba(200, 30, 30), 1},
        {packRgba(240, 240, 200), 15}, {packRgba(20, 20, 60), 0},    {packRgba(170, 170, 0), 3},
        {packRgba(60, 60, 240), 12},  {packRgba(0, 120, 120), 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::nearestAnsiColour(c.colour), c.ansi) << std::hex << c.colour;
    }
}

}  // namespace
