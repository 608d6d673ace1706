// The frame hash a trace records covers the pixels a frame shows: 720 of
// each line, or 640 for 8-dot cells, never the border stored past them.

#include "frontend/outputs/frame_hash.h"

#include <gtest/gtest.h>

#include "support/synthetic_frame.h"

namespace {

using testing_support::SyntheticFrame;

TEST(FrameHash, CoversTheShownPixelsOnly) {
    for (const int width : {pc::vga::kFrameWidth, pc::vga::kEightDotFrameWidth}) {
        SCOPED_TRACE(width);
        SyntheticFrame picture(width);
        const uint64_t shown = frontend::hashFrame(picture.frame());
        if (width < pc::vga::kFrameWidth) {
            picture.at(width, 0) = pc::vga::packRgba(1, 2, 3);
            picture.at(pc::vga::kFrameWidth - 1, pc::vga::kFrameHeight - 1) = pc::vga::packRgba(4, 5, 6);
            EXPECT_EQ(frontend::hashFrame(picture.frame()), shown) << "the border past the width counted";
        }
        picture.at(width - 1, pc::vga::kFrameHeight - 1) = pc::vga::packRgba(7, 8, 9);
        EXPECT_NE(frontend::hashFrame(picture.frame()), shown) << "the last shown pixel did not count";
    }
}

// A frame of 9-dot cells hashes as every trace has recorded it: all its
// 720 x 400 pixels in one pass of XXH3.
TEST(FrameHash, AFrameOfNineDotCellsKeepsItsHash) {
    const SyntheticFrame picture(pc::vga::kFrameWidth);
    EXPECT_EQ(frontend::hashToHex(frontend::hashFrame(picture.frame())), "b549595390e5d712");
}

}  // namespace
