#pragma once

#include <cstdint>

namespace pc::vga {

// Frames are stored kFrameWidth pixels to a line whatever they show: a text
// mode of 9-dot cells shows all 720, one of 8-dot cells the first 640 (80
// columns of 8 dots); the rest of each line is the border colour.
constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 400;
constexpr int kEightDotFrameWidth = 640;

// Packs 8-bit components as bytes R, G, B, A in memory order.
constexpr uint32_t packRgba(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16) |
           0xFF000000u;
}

// A 6-bit DAC component as 8 bits.
constexpr uint8_t expandSixBits(uint8_t value) { return static_cast<uint8_t>((value * 255 + 31) / 63); }

// What one scan line of a text frame showed: the character address of its
// text row and the scan line within the cells (so a display made of whole
// cells can show the row each line came from), or that it showed no text.
struct LineSource {
    uint32_t rowAddress = 0;
    uint8_t rowScan = 0;
    bool text = false;
};

// A frame's picture as RGBA, kFrameWidth * kFrameHeight row-major, made
// from its DAC indices when first asked for.
class FramePixels {
public:
    virtual ~FramePixels() = default;
    virtual const uint32_t* rgba() const = 0;
};

// One emulated frame as the monitor shows it.
struct Frame {
    // The picture as the DAC's inputs: one index a pixel, row-major.
    const uint8_t* indices = nullptr;
    // The same picture in colour, each line through the DAC (and its pixel
    // mask) as it was while the line was scanned.
    const FramePixels* pixels = nullptr;
    const LineSource* lines = nullptr;  // kFrameHeight
    // The pixels of each line the monitor shows, from its left: 720 or 640.
    // The picture fills the monitor's 4:3 screen whatever its width.
    int width = kFrameWidth;
    uint64_t number = 0;               // frames since power-on
    uint64_t startNs = 0;              // emulated time of its first displayed line
    uint64_t readyNs = 0;              // emulated time it was complete
    bool changed = true;               // false when it equals the frame before

    const uint32_t* rgba() const { return pixels->rgba(); }
};

}  // namespace pc::vga
