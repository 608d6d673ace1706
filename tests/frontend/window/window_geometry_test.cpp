/*
 * Checks how a VGA frame is placed and scaled in a window, on plain pixel vectors with no display.
 * One test compares the rectangles pictureRectIn returns; the others set a PictureScaler's
 * geometry, scale a made-up frame and inspect the pixels. Stored frames have kFrameWidth pixels to
 * a row whatever width they show, while scaled output is packed at the picture's own width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "frontend/window/picture_rect.h"
#include "frontend/window/picture_scaler.h"
#include "pc/vga/frame.h"
#include "support/synthetic_frame.h"

namespace {

using frontend::PictureRect;
using frontend::PictureScaler;
using frontend::RowSpan;
using pc::vga::kFrameHeight;
using pc::vga::kFrameWidth;

// Smoothed, a frame of either width fills the same 4:3 picture; whole
// multiples keep the frame's own dots square.
TEST(PictureRect, FitsTheFourByThreeShapeOrWholeMultiples) {
    struct Case {
        int width, height;
        int frameWidth;
        bool integer;
        PictureRect expected;
    };
    // Smoothed cases centre the largest 4:3 box: 1920x1080 gives 1080 * 4 / 3 = 1440 across and
    // (1920 - 1440) / 2 = 240 at the left. Integer cases take the smaller whole factor: 3000x1000
    // allows 4 across 720 but 2 down 400, hence 1440x800.
    const Case cases[] = {
        {960, 720, 720, false, {0, 0, 960, 720}},
        {960, 720, 640, false, {0, 0, 960, 720}},
        {1920, 1080, 720, false, {240, 0, 1440, 1080}},  // pillarboxed
        {1920, 1080, 640, false, {240, 0, 1440, 1080}},
        {800, 800, 720, false, {0, 100, 800, 600}},  // letterboxed
        {800, 800, 640, false, {0, 100, 800, 600}},
        {960, 720, 720, true, {120, 160, 720, 400}},
        {960, 720, 640, true, {160, 160, 640, 400}},
        {1920, 1080, 720, true, {240, 140, 1440, 800}},
        {1920, 1080, 640, true, {320, 140, 1280, 800}},
        {3000, 1000, 720, true, {780, 100, 1440, 800}},
        {2000, 1300, 640, true, {40, 50, 1920, 1200}},  // 3 x 640 fits where 3 x 720 does not
        {2000, 1300, 720, true, {280, 250, 1440, 800}},
        {640, 480, 720, true, {0, 0, 640, 480}},  // smaller than the frame: 4:3 again
        {600, 480, 640, true, {0, 15, 600, 450}},
    };
    for (const Case& c : cases) {
        const PictureRect rect = frontend::pictureRectIn(c.width, c.height, c.frameWidth, c.integer);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " frame " << c.frameWidth << " integer "
                                        << c.integer);
        EXPECT_EQ(rect.x, c.expected.x);
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
        EXPECT_LE(rect.x + rect.width, c.width);
        EXPECT_LE(rect.y + rect.height, c.height);
    }
}

// A seed gives the same frame on any platform, as the standard fixes what mt19937 produces.
// Neighbouring dots almost surely differ, so a row taken from the wrong place shows.
std::vector<uint32_t> randomFrame(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (uint32_t& pixel : frame) {
        pixel = static_cast<uint32_t>(random()) | 0xFF000000u;
    }
    return frame;
}

// The geometry must be set first: it sizes the buffer, and its width is also the stride, in
// pixels.
std::vector<uint32_t> scaleAll(const PictureScaler& scaler, const std::vector<uint32_t>& frame) {
    const int width = scaler.picture().width;
    std::vector<uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(scaler.picture().height));
    scaler.scaleRows(frame.data(), {0, scaler.picture().height}, out.data(), width);
    return out;
}

// The window redraws only the picture rows a change reaches; that must
// give exactly the picture a whole redraw gives.
TEST(PictureScaler, RedrawingTheRowsAChangeReachesEqualsRedrawingAll) {
    for (const bool smooth : {true, false}) {
        for (const PictureRect picture : {PictureRect{0, 0, 960, 720}, PictureRect{0, 0, 1440, 1080},
                                          PictureRect{0, 0, 533, 400}, PictureRect{0, 0, 720, 400}}) {
            PictureScaler scaler;
            scaler.setGeometry(picture, kFrameWidth, smooth);
            const std::vector<uint32_t> before = randomFrame(1);
            std::vector<uint32_t> after = before;
            // The end is exclusive. At 720 picture rows to 400 frame rows the change covers 221.4
            // to 252; row 221 has its centre at 221.5 / 1.8 = 123.06 and so must be redrawn.
            const RowSpan changed{123, 140};
            const std::vector<uint32_t> other = randomFrame(2);
            for (int row = changed.first; row < changed.end; ++row) {
                std::copy_n(other.begin() + row * kFrameWidth, kFrameWidth, after.begin() + row * kFrameWidth);
            }
            // Starting from the old frame drawn in full, a picture row wrongly left out of the
            // span keeps old pixels and fails the comparison.
            std::vector<uint32_t> shown = scaleAll(scaler, before);
            const RowSpan rows = scaler.pictureRowsOf(changed);
            ASSERT_FALSE(rows.empty());
            // scaleRows writes the span's first row at the pointer it gets, so the pointer is
            // moved to that row's place in the picture.
            scaler.scaleRows(after.data(), rows, shown.data() + static_cast<std::ptrdiff_t>(rows.first) * picture.width,
                             picture.width);
            EXPECT_EQ(shown, scaleAll(scaler, after)) << picture.width << "x" << picture.height << " smooth "
                                                      << smooth;
        }
    }
}

TEST(PictureScaler, KeepsFlatColoursExactAndMixesAtEdges) {
    std::vector<uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, pc::vga::packRgba(0, 0, 0));
    for (int row = 0; row < kFrameHeight; ++row) {
        for (int column = kFrameWidth / 2; column < kFrameWidth; ++column) {
            frame[static_cast<std::size_t>(row * kFrameWidth + column)] = pc::vga::packRgba(200, 100, 50);
        }
    }
    PictureScaler scaler;
    scaler.setGeometry({0, 0, 960, 720}, kFrameWidth, true);
    const std::vector<uint32_t> out = scaleAll(scaler, frame);
    EXPECT_EQ(out[10], pc::vga::packRgba(0, 0, 0));
    EXPECT_EQ(out[950], pc::vga::packRgba(200, 100, 50));
    // Column 480 has its centre at 480.5 * 720 / 960 = 360.375 in the frame, between the centres
    // of dots 359 (black) and 360 (coloured).
    const uint32_t edge = out[480];  // on the boundary: between the two
    EXPECT_GT(edge & 0xFF, 0u);
    EXPECT_LT(edge & 0xFF, 200u);
}

// The picture spans the dots the frame shows, whatever its width: its
// first and last columns are the frame's first and last shown dots, and the
// border stored past a 640-dot frame is never drawn.
TEST(PictureScaler, SpansTheShownDotsOfEitherWidth) {
    for (const int width : {kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(testing::Message() << width << " dots, smooth " << smooth);
            const testing_support::SyntheticFrame picture(width);
            // All kFrameWidth columns are copied even for the narrower frame, so the border is
            // there to be picked up by a wrong stride or width.
            const std::vector<uint32_t> frame(picture.frame().rgba(),
                                              picture.frame().rgba() + kFrameWidth * kFrameHeight);
            PictureScaler scaler;
            scaler.setGeometry({0, 0, 960, 720}, width, smooth);
            const std::vector<uint32_t> out = scaleAll(scaler, frame);
            EXPECT_EQ(out[0], testing_support::syntheticColour(0, 0));
            // For 640 dots this column's centre is 959.5 * 640 / 960 = 639.67, past the centre of
            // dot 639, so a smoothing filter must be held at the last shown dot to keep the border
            // out.
            EXPECT_EQ(out[959], testing_support::syntheticColour(width - 1, 0));
            EXPECT_EQ(std::count(out.begin(), out.end(), testing_support::kSyntheticBorder), 0);
        }
    }
}

}  // namespace
