#include "frontend/terminal/palette_colours.h"

#include <array>
#include <cstdlib>

namespace frontend {

namespace {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

Rgb unpack(uint32_t colour) {
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

int distance(Rgb a, Rgb b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

// The levels of the palette's colour cube and the index of the nearest.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
int nearestCubeLevel(int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
            std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
            best = i;
        }
    }
    return best;
}

// The ANSI colours in SGR order (black, red, green, yellow, blue, magenta,
// cyan, white, then the bright ones) at the values of the VGA's default
// palette, 6-bit levels 0, 21, 42 and 63 made 8-bit as the DAC does
// ((c x 255 + 31) / 63: 0, 85, 170, 255). Yellow is the VGA's brown, whose
// green is halved, as IBM's monitors showed it.
constexpr std::array<Rgb, 16> kAnsiColours = {{
    {0, 0, 0},       {170, 0, 0},    {0, 170, 0},    {170, 85, 0},
    {0, 0, 170},     {170, 0, 170},  {0, 170, 170},  {170, 170, 170},
    {85, 85, 85},    {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
    {85, 85, 255},   {255, 85, 255}, {85, 255, 255}, {255, 255, 255},
}};

}  // namespace

uint8_t nearestPaletteColour(uint32_t colour) {
    const Rgb rgb = unpack(colour);
    const int r = nearestCubeLevel(rgb.red);
    const int g = nearestCubeLevel(rgb.green);
    const int b = nearestCubeLevel(rgb.blue);
    const Rgb cube{kCubeLevels[static_cast<std::size_t>(r)], kCubeLevels[static_cast<std::size_t>(g)],
                   kCubeLevels[static_cast<std::size_t>(b)]};
    int bestIndex = 16 + 36 * r + 6 * g + b;
    int bestDistance = distance(rgb, cube);
    // Greys 232-255 are 8, 18, ..., 238.
    for (int grey = 0; grey < 24; ++grey) {
        const int level = 8 + 10 * grey;
        const int d = distance(rgb, {level, level, level});
        if (d < bestDistance) {
            bestDistance = d;
            bestIndex = 232 + grey;
        }
    }
    return static_cast<uint8_t>(bestIndex);
}

uint8_t nearestAnsiColour(uint32_t colour) {
    const Rgb rgb = unpack(colour);
    std::size_t best = 0;
    for (std::size_t index = 1; index < kAnsiColours.size(); ++index) {
        if (distance(rgb, kAnsiColours[index]) < distance(rgb, kAnsiColours[best])) {
            best = index;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace frontend
