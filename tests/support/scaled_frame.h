#pragma once

// A front end's picture checked against the emulated frame it shows, scaled
// to the picture's size by whatever filter the front end uses: wherever the
// frame is one colour all around the place a picture pixel samples, that
// pixel must be that colour exactly. And the frame a headless run shows at a
// given number, to check against.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/common/presentation_run.h"
#include "pc/vga/frame.h"

namespace testing_support {

// Where the frame lies in the picture.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Returns how many pixels were checked; adds a failure for each that
// differs (the first few named). The frame's lines lie kFrameWidth apart;
// the picture shows the first `frameWidth` dots of each (640 for 8-dot
// cells).
inline int expectScaledFrame(const std::vector<uint32_t>& picture, int pictureWidth, PictureArea area,
                             const std::vector<uint32_t>& frame, int frameWidth = pc::vga::kFrameWidth) {
    using pc::vga::kFrameHeight;
    using pc::vga::kFrameWidth;
    int checked = 0;
    int mismatches = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        const int sourceY = static_cast<int>((y - area.y + 0.5) * kFrameHeight / area.height);
        for (int x = area.x; x < area.x + area.width; ++x) {
            const int sourceX = static_cast<int>((x - area.x + 0.5) * frameWidth / area.width);
            const uint32_t colour = frame[static_cast<std::size_t>(sourceY * kFrameWidth + sourceX)];
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy) {
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    const int sx = std::clamp(sourceX + dx, 0, frameWidth - 1);
                    const int sy = std::clamp(sourceY + dy, 0, kFrameHeight - 1);
                    flat = frame[static_cast<std::size_t>(sy * kFrameWidth + sx)] == colour;
                }
            }
            if (!flat) {
                continue;
            }
            ++checked;
            const uint32_t shown = picture[static_cast<std::size_t>(y * pictureWidth + x)] | 0xFF000000u;
            if (shown != colour && ++mismatches <= 5) {
                ADD_FAILURE() << "picture pixel " << x << "," << y << " is " << std::hex << shown
                              << ", frame pixel " << std::dec << sourceX << "," << sourceY << " is " << std::hex
                              << colour;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    return checked;
}

// Keeps one frame of a run.
class FrameKeeper : public pc::MachineObserver {
public:
    explicit FrameKeeper(uint64_t number) : number_(number) {}
    void onFrame(const pc::vga::Frame& frame) override {
        if (frame.number == number_) {
            pixels.assign(frame.rgba(),
                          frame.rgba() + static_cast<std::size_t>(pc::vga::kFrameWidth) * pc::vga::kFrameHeight);
            width = frame.width;
        }
    }
    std::vector<uint32_t> pixels;
    int width = 0;  // the dots of each line it shows

private:
    uint64_t number_;
};

// Frame `number` of a headless run of `program` that presses Enter ten
// seconds into the wait (empty if the run has no such frame), and the
// width it shows.
inline std::vector<uint32_t> headlessFrame(const pc::ProgramImage& program, uint64_t number, int* width = nullptr) {
    FrameKeeper keeper(number);
    frontend::PresentationOptions options;
    std::string error;
    EXPECT_TRUE(frontend::parseKeyScript("enter@wait+10", options.keys, error)) << error;
    options.observers.push_back(&keeper);
    frontend::runPresentation(program, options);
    if (width != nullptr) {
        *width = keeper.width;
    }
    return keeper.pixels;
}

}  // namespace testing_support
