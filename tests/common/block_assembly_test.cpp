/*
 * Builds blocks with common::buildBlock from a screen, options and an optional font and song, then
 * compares areas of the result, cut out at the offsets core gives. The successful cases share
 * kScreen and kOptions, and parts that are left out must show up as filler bytes. Parts of a wrong
 * size must make the build return false with an error text.
 */
#include "common/block_assembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/block/block.h"

namespace {

// Patterns that differ from each other and from the fillers, and change
// from byte to byte, so a misplaced or shifted area shows.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The low byte of i * 7 alone repeats after 256 bytes, so i / 251 is added to tell such
        // blocks apart. With seed 0x11, byte 0 is 17 and byte 256 is 17 + 1792 + 1 = 1810, which
        // the cast cuts to 18.
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    }
    return bytes;
}

// The result is a view into `block`, which must outlive it; offset + size must stay within the
// block, as subspan does not check.
std::span<const uint8_t> area(const common::BlockBytes& block, uint16_t offset, uint16_t size) {
    return std::span<const uint8_t>(block).subspan(offset, size);
}

bool equal(std::span<const uint8_t> a, std::span<const uint8_t> b) { return std::ranges::equal(a, b); }

const std::vector<uint8_t> kScreen = pattern(core::kScreenImageSize, 0x11);
constexpr common::BlockOptions kOptions = {4, 2, 2, 0, 0};

TEST(BlockImage, WithoutFontOrSongHoldsScreenOptionsAndFillers) {
    common::BlockBytes block{};
    std::string error;
    ASSERT_TRUE(common::buildBlock({kScreen, kOptions, {}, {}}, block, error)) << error;

    EXPECT_TRUE(equal(area(block, core::kScreenImageOffset, core::kScreenImageSize), kScreen));
    EXPECT_TRUE(equal(area(block, core::kOptionsOffset, core::kOptionsSize), kOptions));
    const std::span<const uint8_t> font = area(block, core::kFontImageOffset, core::kFontImageSize);
    // The font area's filler starts with the two bytes 0x00 and 0x01, so 'F' is counted from the
    // third byte on and must fill the remaining size - 2.
    EXPECT_EQ(font[0], 0x00);
    EXPECT_EQ(font[1], 0x01);
    EXPECT_EQ(std::ranges::count(font.subspan(2), 'F'), core::kFontImageSize - 2);
    const std::span<const uint8_t> music = area(block, core::kMusicAreaOffset, core::kMusicAreaSize);
    EXPECT_EQ(std::ranges::count(music, 'M'), core::kMusicAreaSize);
}

TEST(BlockImage, AGivenFontFillsTheFontArea) {
    const std::vector<uint8_t> font = pattern(core::kFontImageSize, 0x5A);
    common::BlockBytes block{};
    std::string error;
    ASSERT_TRUE(common::buildBlock({kScreen, kOptions, font, {}}, block, error)) << error;

    EXPECT_TRUE(equal(area(block, core::kFontImageOffset, core::kFontImageSize), font));
    EXPECT_TRUE(equal(area(block, core::kOptionsOffset, core::kOptionsSize), kOptions));
    EXPECT_EQ(block[core::kMusicAreaOffset], 'M');
}

TEST(BlockImage, ASongStartsTheMusicAreaAndFillerFollows) {
    constexpr size_t kSongSizes[] = {1, 100, core::kMusicAreaSize - 1, core::kMusicAreaSize};
    for (const size_t size : kSongSizes) {
        const std::vector<uint8_t> song = pattern(size, 0xC3);
        common::BlockBytes block{};
        std::string error;
        ASSERT_TRUE(common::buildBlock({kScreen, kOptions, {}, song}, block, error)) << size << ": " << error;

        const std::span<const uint8_t> music = area(block, core::kMusicAreaOffset, core::kMusicAreaSize);
        EXPECT_TRUE(equal(music.first(size), song)) << size;
        // A song of 100 bytes must leave 29900 fillers. One that fills the area leaves an empty
        // subspan, whose count must be 0.
        EXPECT_EQ(std::ranges::count(music.subspan(size), 'M'), core::kMusicAreaSize - size) << size;
        EXPECT_EQ(block[core::kFontImageOffset + 2], 'F') << size;
    }
}

struct RefusedCase {
    std::string_view name;
    size_t screenSize;
    // An empty optional means the part is not given at all, which is accepted; a size of 0 gives a
    // part without bytes, which is refused for a song.
    std::optional<size_t> fontSize;
    std::optional<size_t> songSize;
    std::string_view expectedError;
};

TEST(BlockImage, RefusesPartsOfTheWrongSize) {
    constexpr RefusedCase kCases[] = {
        {"a song one byte too long",
         core::kScreenImageSize,
         {},
         core::kMusicAreaSize + 1,
         "the song has 30001 bytes; at most 30000"},
        {"an empty song", core::kScreenImageSize, {}, 0, "the song is empty"},
        {"a short screen", core::kScreenImageSize - 1, {}, {}, "the screen image has 3999 bytes"},
        {"a long screen", core::kScreenImageSize + 1, {}, {}, "the screen image has 4001 bytes"},
        {"a short font", core::kScreenImageSize, core::kFontImageSize - 1, {}, "the font has 4095 bytes"},
    };
    for (const RefusedCase& testCase : kCases) {
        const std::vector<uint8_t> screen = pattern(testCase.screenSize, 1);
        // Both vectors are made even when unused, and outside the ifs below, because the spans put
        // into `parts` point into them until buildBlock returns.
        const std::vector<uint8_t> font = pattern(testCase.fontSize.value_or(0), 2);
        const std::vector<uint8_t> song = pattern(testCase.songSize.value_or(0), 3);
        common::BlockParts parts{screen, kOptions, {}, {}};
        if (testCase.fontSize) {
            parts.font = std::span<const uint8_t>(font);
        }
        if (testCase.songSize) {
            parts.song = std::span<const uint8_t>(song);
        }
        common::BlockBytes block{};
        std::string error;
        EXPECT_FALSE(common::buildBlock(parts, block, error)) << testCase.name;
        // The expected text is a prefix, so a message may go on after it.
        EXPECT_TRUE(error.starts_with(testCase.expectedError))
            << testCase.name << "\n  got:      " << error << "\n  expected: " << testCase.expectedError;
    }
}

}  // namespace
