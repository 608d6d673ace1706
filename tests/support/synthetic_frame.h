#pragma once

// A frame made by hand, for the outputs that show frames: every shown pixel
// a colour of its own (so a picture shifted, squeezed or cut by a dot shows
// it), the lines past `width` a border colour no shown pixel has, and no
// line showing text.

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga/frame.h"

namespace testing_support {

constexpr uint32_t kSyntheticBorder = pc::vga::packRgba(0xFF, 0x00, 0xFF);

// The colour of shown pixel x, y: red and green from the column, blue from
// the line (never 0xFF with red 0xFF and green 0, so never the border).
constexpr uint32_t syntheticColour(int x, int y) {
    return pc::vga::packRgba(static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(0x10 + (x >> 8)),
                             static_cast<uint8_t>(y & 0x7F));
}

class SyntheticFrame : private pc::vga::FramePixels {
public:
    // With `dotsPerColour` above 1, squares of that many dots a side share
    // the colour of their top left dot (for a picture scaled with smoothing,
    // which is exact only inside areas of one colour).
    explicit SyntheticFrame(int width, int dotsPerColour = 1)
        : pixels_(static_cast<std::size_t>(pc::vga::kFrameWidth) * pc::vga::kFrameHeight, kSyntheticBorder) {
        for (int y = 0; y < pc::vga::kFrameHeight; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels_[static_cast<std::size_t>(y * pc::vga::kFrameWidth + x)] =
                    syntheticColour(x / dotsPerColour * dotsPerColour, y / dotsPerColour * dotsPerColour);
            }
        }
        frame_.pixels = this;
        frame_.lines = lines_.data();
        frame_.width = width;
    }
    SyntheticFrame(const SyntheticFrame&) = delete;
    SyntheticFrame& operator=(const SyntheticFrame&) = delete;

    const pc::vga::Frame& frame() const { return frame_; }
    // The whole stored picture, border included, to change a pixel of.
    std::vector<uint32_t>& stored() { return pixels_; }
    uint32_t& at(int x, int y) { return pixels_[static_cast<std::size_t>(y * pc::vga::kFrameWidth + x)]; }

private:
    const uint32_t* rgba() const override { return pixels_.data(); }

    std::vector<uint32_t> pixels_;
    std::array<pc::vga::LineSource, pc::vga::kFrameHeight> lines_{};
    pc::vga::Frame frame_;
};

}  // namespace testing_support
