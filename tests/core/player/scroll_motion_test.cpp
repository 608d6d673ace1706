/*
 * Checks the scroll arithmetic by itself, with no machine: a motion is begun over a number of
 * rows, then stepped once a frame with that frame's key byte, and its position is compared in
 * sixteenths of a line. Stepping returns true while the wait goes on. After Enter it finishes the
 * row under way, returns false, and from then on the position stays put.
 */
#include "core/player/scroll_motion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/player/prompt.h"

namespace {

using core::ScrollMotion;

constexpr uint8_t kNoKey = 0x00;
constexpr uint32_t kRow = 16 * 16;  // a 16-line row, in sixteenths of a line

// The positions, frame by frame, as `keys` are read one a frame.
std::vector<uint32_t> positionsFor(ScrollMotion& motion, const std::vector<uint8_t>& keys) {
    std::vector<uint32_t> positions;
    for (const uint8_t key : keys) {
        core::stepScrollMotion(motion, key);
        positions.push_back(motion.position);
    }
    return positions;
}

// Bit 7 marks a release: 0x50 held for 7 frames is followed by 0xD0, which repeats in each later
// frame rather than giving way to kNoKey.
std::vector<uint8_t> pressed(uint8_t key, int frames, int framesAfter) {
    std::vector<uint8_t> keys(static_cast<std::size_t>(frames), key);
    keys.resize(keys.size() + static_cast<std::size_t>(framesAfter), static_cast<uint8_t>(key | 0x80));
    return keys;
}

// The screen is 400 lines high, so the furthest position is rows * rowHeight - 400 lines: 100 rows
// of 16 end at 1200 lines, or 19200 sixteenths.
ScrollMotion motionOver(uint16_t rows, uint8_t rowHeight = 16, uint8_t selfScroll = 0) {
    ScrollMotion motion;
    core::beginScrollMotion(motion, rows, rowHeight, 400, selfScroll);
    return motion;
}

TEST(ScrollMotion, ADownPressMovesOneRowTwoLinesAFrame) {
    ScrollMotion motion = motionOver(100);
    const std::vector<uint32_t> positions = positionsFor(motion, pressed(core::kDownMakeCode, 7, 5));
    // Two lines are 32 sixteenths, so a row of 256 takes 8 frames. The key is let go after 7, and
    // the row is still finished.
    const std::vector<uint32_t> expected = {32, 64, 96, 128, 160, 192, 224, 256, 256, 256, 256, 256};
    EXPECT_EQ(positions, expected);
    EXPECT_EQ(core::topRow(motion), 1);
    EXPECT_EQ(core::rowScan(motion), 0);
}

TEST(ScrollMotion, KeysGoWhereTheyNameAndNoFurther) {
    struct Case {
        std::string name;
        uint16_t rows;
        uint8_t rowHeight;
        std::vector<uint8_t> keys;
        uint32_t expected;
    };
    const uint32_t end100 = (100 * 16 - 400) * 16;
    // A key counts from where the move under way will end, not from the position of the moment: Up
    // comes 4 frames after End, long before the 75 rows are done, and still lands one row above
    // the end. Cells of 14 lines page by 28 rows, the whole rows in 400 lines, but their end, at
    // 1000 lines, is no whole number of rows.
    const std::vector<Case> cases = {
        {"up at the top", 100, 16, {core::kUpMakeCode}, 0},
        {"page down", 100, 16, {core::kPageDownMakeCode}, 25 * kRow},
        {"two page downs", 100, 16, {core::kPageDownMakeCode, 0xD1, core::kPageDownMakeCode}, 50 * kRow},
        {"end", 100, 16, {core::kEndMakeCode}, end100},
        {"page down past the end", 30, 16, {core::kPageDownMakeCode}, 5 * kRow},
        {"end, then home", 100, 16, {core::kEndMakeCode, 0xCF, core::kHomeMakeCode}, 0},
        {"end, then up", 100, 16, {core::kEndMakeCode, 0xCF, core::kUpMakeCode}, end100 - kRow},
        {"26 rows end one row down", 26, 16, {core::kEndMakeCode}, kRow},
        {"14-line cells end at the last line", 100, 14, {core::kEndMakeCode}, (100 * 14 - 400) * 16},
        {"14-line cells page by 28 rows", 100, 14, {core::kPageDownMakeCode}, 28 * 14 * 16},
        {"a key of no meaning", 100, 16, {0x1E}, 0},
    };
    for (const Case& test : cases) {
        ScrollMotion motion = motionOver(test.rows, test.rowHeight);
        std::vector<uint8_t> keys;
        for (const uint8_t key : test.keys) {
            keys.push_back(key);
            keys.push_back(static_cast<uint8_t>(key | 0x80));  // released the next frame
        }
        keys.resize(keys.size() + 2000, kNoKey);
        positionsFor(motion, keys);
        EXPECT_EQ(motion.position, test.expected) << test.name;
    }
}

TEST(ScrollMotion, LongMovesEaseOutAndNeverSkipMoreThanEightRows) {
    ScrollMotion motion = motionOver(10000);
    std::vector<uint8_t> keys = pressed(core::kEndMakeCode, 1, 3000);
    const std::vector<uint32_t> positions = positionsFor(motion, keys);
    uint32_t before = 0;
    uint32_t fastest = 0;
    for (const uint32_t position : positions) {
        // Has to hold before the subtraction below, which is unsigned and would wrap if the
        // position went back.
        ASSERT_GE(position, before);
        fastest = std::max(fastest, position - before);
        before = position;
    }
    EXPECT_EQ(before, (10000u * 16 - 400) * 16);
    EXPECT_EQ(fastest, core::kFastestSpeed);
    // The last step comes in at the reading speed or under.
    std::size_t last = positions.size() - 1;
    // Walks back over the frames at rest, so that last is the frame of the final step.
    while (positions[last - 1] == positions[last]) {
        --last;
    }
    EXPECT_LE(positions[last] - positions[last - 1], core::kReadingSpeed);
    // 9,975 rows at 8 a frame, and the slowing down at the end.
    EXPECT_LT(last, 1300u) << "10,000 rows took " << last << " frames";
}

TEST(ScrollMotion, AHeldKeyRepeatsAfterHalfASecond) {
    ScrollMotion tapped = motionOver(100);
    positionsFor(tapped, pressed(core::kDownMakeCode, 34, 100));
    EXPECT_EQ(tapped.position, kRow) << "held under the repeat delay";

    ScrollMotion held = motionOver(100);
    // The repeat delay is 35 frames, half a second at 70 a second. The 24 frames past it give
    // three rows, and the first press gives the fourth.
    positionsFor(held, pressed(core::kDownMakeCode, 35 + 8 * 3, 100));
    EXPECT_EQ(held.position, 4 * kRow) << "one row, then a row every 8 frames it is held past the delay";
}

TEST(ScrollMotion, EnterEndsOnTheNextWholeRowOfTheMove) {
    struct Case {
        std::string name;
        std::vector<uint8_t> keysBeforeEnter;
        uint32_t expected;
    };
    // 30 rows end 5 rows down, at 1280. One frame of Up gives 1248, and Enter then carries on up
    // to 1024, row 4, not back to row 5.
    std::vector<uint8_t> upFromTheEnd = pressed(core::kEndMakeCode, 1, 300);
    upFromTheEnd.push_back(core::kUpMakeCode);  // one frame of it: 2 lines up from row 5
    const std::vector<Case> cases = {
        {"at rest", {}, 0},
        {"moving down", {core::kDownMakeCode, 0xD0, 0xD0}, kRow},
        {"moving up", upFromTheEnd, 4 * kRow},
    };
    for (const Case& test : cases) {
        ScrollMotion motion = motionOver(30);
        for (const uint8_t key : test.keysBeforeEnter) {
            ASSERT_TRUE(core::stepScrollMotion(motion, key)) << test.name;
        }
        int frames = 0;
        // The limit of 100 turns a wait that never ends into a failed check below instead of a
        // hang.
        while (core::stepScrollMotion(motion, core::kEnterMakeCode) && frames < 100) {
            ++frames;
        }
        EXPECT_EQ(motion.position, test.expected) << test.name;
        EXPECT_FALSE(core::stepScrollMotion(motion, core::kDownMakeCode)) << test.name << ": the wait stays over";
        EXPECT_EQ(motion.position, test.expected) << test.name << ": and nothing moves it";
    }
}

TEST(ScrollMotion, SelfScrollWaitsThenGoesOnceToTheEndAndKeysTakeOver) {
    ScrollMotion motion = motionOver(30, 16, 16);  // a scan line a frame
    // 140 frames of rest, 80 of one line each for the 5 rows past the screen, and 50 at the end.
    const std::vector<uint32_t> positions = positionsFor(motion, std::vector<uint8_t>(140 + 80 + 50, kNoKey));
    EXPECT_EQ(positions[139], 0u) << "two seconds at the top";
    EXPECT_EQ(positions[140], 16u);
    EXPECT_EQ(positions[140 + 79], 80u * 16) << "the end: 5 rows, 80 lines";
    EXPECT_EQ(positions.back(), 80u * 16) << "and there it waits";
    positionsFor(motion, pressed(core::kHomeMakeCode, 1, 200));
    EXPECT_EQ(motion.position, 0u);
    // 500 idle frames are well over the 140 of the first rest, so a second self-scroll would show.
    positionsFor(motion, std::vector<uint8_t>(500, kNoKey));
    EXPECT_EQ(motion.position, 0u) << "it scrolls by itself once";

    ScrollMotion stopped = motionOver(30, 16, 16);
    // Ten lines down by now: 140 frames of rest, then 10 of movement. The 300 frames that follow
    // Up outlast another rest.
    positionsFor(stopped, std::vector<uint8_t>(150, kNoKey));
    positionsFor(stopped, pressed(core::kUpMakeCode, 1, 300));
    EXPECT_EQ(stopped.position, 0u) << "a key ends the self-scroll";
}

}  // namespace
