// The assets the build generates and links: the built-in presentation block
// and the BIOS font.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asset_io/gzip_file.h"
#include "asset_io/psf_font.h"
#include "build_tools/generator_main.h"
#include "build_tools/screen_source.h"
#include "common/file_reading.h"
#include "core/block/block.h"
#include "pc/bios/default_font.h"

// The linker's bounds of the block's section, which it defines because the
// section's name is a C identifier.
extern "C" uint8_t __start_textshow_block[];
extern "C" uint8_t __stop_textshow_block[];

namespace {

// A read that fails is recorded as a non-fatal failure, so the caller still gets whatever bytes
// came back and has to cope with an empty vector.
std::vector<uint8_t> readOrFail(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(common::readFileUpTo(path, build_tools::kMostInputBytes, "an asset", bytes, error)) << error;
    return bytes;
}

// Parses the screen's source afresh, so the tests compare the linked block with the parser's own
// result. A parse failure doesn't stop the calling test.
build_tools::ScreenImage titleScreen() {
    const std::vector<uint8_t> source = readOrFail(TEXTSHOW_TITLE_SCREEN);
    build_tools::ScreenImage image{};
    std::string error;
    EXPECT_TRUE(build_tools::parseScreenSource(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()),
                                          image, error))
        << error;
    return image;
}

TEST(BuiltinBlock, LinkedArrayMatchesTheBuiltImage) {
    const std::vector<uint8_t> block = readOrFail(TEXTSHOW_BUILTIN_BLOCK_BIN);
    // Fatal, so a failed or partial read ends the test here with the sizes shown.
    ASSERT_EQ(block.size(), core::kBlockSize);
    EXPECT_TRUE(std::ranges::equal(std::span<const uint8_t>(core::presentationBlock), block));
}

TEST(BuiltinBlock, LivesInItsOwnAlignedSection) {
    const auto* start = static_cast<const uint8_t*>(__start_textshow_block);
    const auto* stop = static_cast<const uint8_t*>(__stop_textshow_block);
    const uint8_t* block = core::presentationBlock;
    EXPECT_GE(block, start);
    // The stop symbol is one past the section's last byte, so a block that ends exactly there
    // still fits.
    EXPECT_LE(block + core::kBlockSize, stop);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0U);
}

TEST(BuiltinBlock, HoldsTheTitleScreenOptionsAndFillers) {
    const std::span<const uint8_t> block(core::presentationBlock);
    const build_tools::ScreenImage screen = titleScreen();
    EXPECT_TRUE(std::ranges::equal(block.subspan(core::kScreenImageOffset, core::kScreenImageSize), screen));
    // The comparison covers lengths too, so kOptionsSize must be 5 for this to hold.
    EXPECT_TRUE(std::ranges::equal(block.subspan(core::kOptionsOffset, core::kOptionsSize),
                                   std::vector<uint8_t>{4, 2, 2, 23, 0}));
    const std::span<const uint8_t> font = block.subspan(core::kFontImageOffset, core::kFontImageSize);
    EXPECT_EQ(font[0], 0x00);
    EXPECT_EQ(font[1], 0x01);
    // A count equal to the length after the first two bytes means that each of those bytes is the
    // filler.
    EXPECT_EQ(std::ranges::count(font.subspan(2), 'F'), core::kFontImageSize - 2);
    // A built-in song takes the place of the filler, so the 'M' bytes are checked only in builds
    // without one.
    if (!TEXTSHOW_HAS_BUILTIN_SONG) {
        EXPECT_EQ(std::ranges::count(block.subspan(core::kMusicAreaOffset), 'M'), core::kMusicAreaSize);
    }
}

TEST(TitleScreen, NeverBlinks) {
    const build_tools::ScreenImage screen = titleScreen();
    for (size_t cell = 0; cell < build_tools::kScreenColumns * build_tools::kScreenRows; ++cell) {
        // A cell is a character byte, then its attribute, whose top bit is blink in VGA text mode:
        // 0x1F passes, 0x9F would fail. The message counts from 1, so cell 80 is row 2, column 1.
        EXPECT_EQ(screen[cell * 2 + 1] & 0x80, 0)
            << "row " << cell / build_tools::kScreenColumns + 1 << ", column " << cell % build_tools::kScreenColumns + 1;
    }
}

TEST(DefaultFont, LinkedArrayIsTheConvertedConsoleFont) {
    std::vector<uint8_t> psf;
    std::string error;
    ASSERT_TRUE(asset_io::readGzipFileUpTo(TEXTSHOW_CONSOLE_FONT, asset_io::kMostFontFileBytes, "a font", psf, error)) << error;
    asset_io::FontImage converted{};
    asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
    ASSERT_TRUE(asset_io::convertPsfFont(psf, converted, order, error)) << error;

    // The font is converted again here, and both the linked array and the built binary must equal
    // that result.
    EXPECT_TRUE(std::ranges::equal(std::span<const uint8_t>(pc::bios::kDefaultFont8x16), converted));
    EXPECT_TRUE(std::ranges::equal(readOrFail(TEXTSHOW_DEFAULT_FONT_BIN), converted));
}

}  // namespace
