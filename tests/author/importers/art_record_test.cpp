// The art's own record as the importers read it: SAUCE's flags, font name
// and bytes (lying records among them), the fonts SAUCE names, and an
// XBin's palette and fonts of every height, each case made to expose one
// way of misreading them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "author/importers/builtin_fonts.h"
#include "author/importers/sauce.h"
#include "author/importers/sauce_fonts.h"
#include "author/importers/screen_import.h"

namespace {

using author::ImportedScreen;
using author::ScreenFormat;
using Bytes = std::vector<uint8_t>;

Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A record whose font name field holds `fontName` as given (up to 22
// bytes, no NUL added when it fills them).
Bytes sauceRecord(uint8_t flags, const std::string& fontName, uint8_t commentCount = 0) {
    Bytes record(128, 0);
    std::memcpy(record.data(), "SAUCE00", 7);
    std::memcpy(record.data() + 7, "Title", 5);
    record[94] = 1;
    record[95] = 1;
    record[96] = 80;
    record[104] = commentCount;
    record[105] = flags;
    std::memcpy(record.data() + 106, fontName.data(), std::min<std::size_t>(fontName.size(), 22));
    return record;
}

Bytes commentBlock(std::size_t lines) {
    Bytes block = {'C', 'O', 'M', 'N', 'T'};
    for (std::size_t line = 0; line < lines; ++line) {
        Bytes text(64, ' ');
        text[0] = static_cast<uint8_t>('a' + line);
        block = joined(block, text);
    }
    return block;
}

TEST(SauceRecordFields, FlagsFontNameAndBytes) {
    const Bytes art = {'h', 0x07, 'i', 0x07};
    struct Case {
        const char* name;
        Bytes file;
        author::SauceLetterSpacing spacing;
        author::SauceAspectRatio aspect;
        bool ice;
        std::string fontName;
        std::size_t recordBytes;  // the record's bytes kept, from the file's end
        std::size_t comments;
    };
    const std::vector<Case> cases = {
        {"nothing said", joined(art, sauceRecord(0x00, "")), author::SauceLetterSpacing::Legacy,
         author::SauceAspectRatio::Legacy, false, "", 128, 0},
        {"iCE, 8 dots, stretched", joined(art, sauceRecord(0x0B, "IBM VGA")), author::SauceLetterSpacing::EightDots,
         author::SauceAspectRatio::Stretched, true, "IBM VGA", 128, 0},
        {"9 dots, square", joined(art, sauceRecord(0x14, "IBM EGA43")), author::SauceLetterSpacing::NineDots,
         author::SauceAspectRatio::Square, false, "IBM EGA43", 128, 0},
        {"both spacing bits", joined(art, sauceRecord(0x1E, "x")), author::SauceLetterSpacing::Invalid,
         author::SauceAspectRatio::Invalid, false, "x", 128, 0},
        // A name that fills its 22 bytes has no NUL: all 22 are the name,
        // and nothing of the record's padding after it.
        {"TInfoS without a NUL", joined(art, sauceRecord(0x00, "Amiga Topaz 1+ and mor")),
         author::SauceLetterSpacing::Legacy, author::SauceAspectRatio::Legacy, false, "Amiga Topaz 1+ and mor", 128, 0},
        {"end-of-file marker kept with the record", joined(joined(art, {0x1A}), sauceRecord(0x00, "IBM VGA")),
         author::SauceLetterSpacing::Legacy, author::SauceAspectRatio::Legacy, false, "IBM VGA", 129, 0},
        {"comments kept with the record",
         joined(joined(joined(art, {0x1A}), commentBlock(2)), sauceRecord(0x00, "IBM VGA", 2)),
         author::SauceLetterSpacing::Legacy, author::SauceAspectRatio::Legacy, false, "IBM VGA", 1 + 5 + 128 + 128, 2},
        // A comment count past the file's start: no comments, and the bytes
        // before the record stay the art's.
        {"comment count past the end", joined(art, sauceRecord(0x00, "IBM VGA", 200)),
         author::SauceLetterSpacing::Legacy, author::SauceAspectRatio::Legacy, false, "IBM VGA", 128, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        author::SauceRecord record;
        std::size_t contentLength = 0;
        ASSERT_TRUE(author::readSauce(testCase.file, record, contentLength));
        EXPECT_EQ(author::sauceLetterSpacing(record), testCase.spacing);
        EXPECT_EQ(author::sauceAspectRatio(record), testCase.aspect);
        EXPECT_EQ(author::sauceIceColours(record), testCase.ice);
        EXPECT_EQ(record.fontName, testCase.fontName);
        EXPECT_EQ(record.comments.size(), testCase.comments);
        ASSERT_EQ(record.bytes.size(), testCase.recordBytes);
        EXPECT_TRUE(std::equal(record.bytes.begin(), record.bytes.end(),
                               testCase.file.end() - static_cast<std::ptrdiff_t>(testCase.recordBytes)));
        EXPECT_EQ(contentLength + record.bytes.size(), testCase.file.size());
    }
}

TEST(SauceFonts, EachNameGivesItsHeightOrSaysWhatIsUsed) {
    struct Case {
        const char* name;
        uint8_t height;
        bool known;
    };
    const std::vector<Case> cases = {
        {"IBM VGA", 16, true},       {"IBM VGA 437", 16, true},  {"IBM VGA50", 8, true},
        {"IBM VGA50 437", 8, true},  {"IBM EGA", 14, true},      {"IBM EGA 437", 14, true},
        {"IBM EGA43", 8, true},      {"IBM EGA43 437", 8, true},
        // Another code page's shapes keep their height in code page 437's.
        {"IBM EGA 850", 14, false},  {"IBM VGA50 865", 8, false},
        {"Amiga Topaz 1", 16, false}, {"ibm vga50", 16, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const author::SauceFontChoice choice = author::chooseSauceFont(testCase.name);
        EXPECT_EQ(choice.height, testCase.height);
        EXPECT_EQ(choice.known, testCase.known);
        if (testCase.known) {
            EXPECT_TRUE(choice.warning.empty()) << choice.warning;
        } else {
            EXPECT_NE(choice.warning.find(std::string("\"") + testCase.name + "\""), std::string::npos)
                << choice.warning;
            EXPECT_NE(choice.warning.find(std::to_string(testCase.height) + "-line font is used instead"),
                      std::string::npos)
                << choice.warning;
        }
    }
}

// The built-in fonts are in code page 437 order: the full block 0xDB fills
// every line, the lower half block 0xDC only the lower lines, and the
// triangles the source font lacks (0x10, 0x11) were filled, facing their ways.
TEST(BuiltinFonts, AreInCodePage437Order) {
    for (const uint8_t height : {uint8_t{8}, uint8_t{14}}) {
        SCOPED_TRACE(std::to_string(height) + " lines");
        const std::span<const uint8_t> font = author::builtinFont(height);
        ASSERT_EQ(font.size(), 256U * height);
        const auto glyph = [&](std::size_t code) { return font.subspan(code * height, height); };
        EXPECT_TRUE(std::ranges::all_of(glyph(0xDB), [](uint8_t line) { return line == 0xFF; }));
        EXPECT_EQ(glyph(0xDC)[0], 0x00);
        EXPECT_EQ(glyph(0xDC)[height - 1], 0xFF);
        EXPECT_TRUE(std::ranges::all_of(glyph(0x20), [](uint8_t line) { return line == 0; }));
        // Each triangle's flat side is one column on every line it covers:
        // the leftmost for 0x10, which points right, the seventh for 0x11.
        for (const auto& [code, flatSide] : {std::pair{0x10, 0x80}, std::pair{0x11, 0x02}}) {
            const std::span<const uint8_t> triangle = glyph(static_cast<std::size_t>(code));
            EXPECT_GE(std::ranges::count_if(triangle, [](uint8_t line) { return line != 0; }), height / 2);
            for (const uint8_t line : triangle) {
                EXPECT_TRUE(line == 0 || (line & flatSide) != 0) << "code " << code << ": " << int{line};
            }
        }
    }
    EXPECT_TRUE(author::builtinFont(16).empty());
}

Bytes xbinHeader(uint16_t width, uint16_t height, uint8_t fontHeight, uint8_t flags) {
    return {'X', 'B', 'I', 'N', 0x1A, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), fontHeight, flags};
}

constexpr uint8_t kPalette = 0x01, kFont = 0x02, kNonBlink = 0x08, k512 = 0x10;

Bytes patternFont(std::size_t glyphs, std::size_t height, uint8_t seed) {
    Bytes font(glyphs * height);
    for (std::size_t at = 0; at < font.size(); ++at) {
        font[at] = static_cast<uint8_t>(at * 13 + seed);
    }
    return font;
}

ImportedScreen importXBin(const Bytes& bytes) {
    ImportedScreen screen;
    std::string error;
    EXPECT_TRUE(author::importScreenData(bytes, ScreenFormat::XBin, screen, error)) << error;
    return screen;
}

bool hasWarning(const ImportedScreen& screen, const std::string& fragment) {
    return std::ranges::any_of(screen.warnings,
                               [&](const std::string& warning) { return warning.find(fragment) != std::string::npos; });
}

TEST(XBinRecord, FontsOfAnyHeightAndTheirCells) {
    // 8 lines: the glyphs as they are, no block font (it is not 16 lines).
    const Bytes font8 = patternFont(256, 8, 1);
    const ImportedScreen eight = importXBin(joined(joined(xbinHeader(1, 1, 8, kFont), font8), {'A', 0x8F}));
    EXPECT_EQ(eight.fontHeight, 8U);
    EXPECT_EQ(eight.fontGlyphs, font8);
    EXPECT_FALSE(eight.font);
    EXPECT_FALSE(eight.iceColours);
    EXPECT_EQ(eight.brightBackgroundCells, 1U);

    // 512 glyphs: the first 256 kept, and the cells whose bit 3 picks the
    // second counted (two of the three here).
    const Bytes first = patternFont(256, 14, 2);
    const Bytes second = patternFont(256, 14, 99);
    const ImportedScreen wide =
        importXBin(joined(joined(joined(xbinHeader(3, 1, 14, kFont | k512 | kNonBlink), first), second),
                          {'a', 0x08, 'b', 0x0F, 'c', 0x07}));
    EXPECT_EQ(wide.fontHeight, 14U);
    EXPECT_EQ(wide.fontGlyphs, first);
    EXPECT_TRUE(wide.iceColours);
    EXPECT_TRUE(hasWarning(wide, "2 cell(s) that pick the second 256")) << wide.warnings.size();
}

// Bright backgrounds are counted over every row kept: a count of the
// screen's first 25 alone misses the one on row 28.
TEST(XBinRecord, BrightBackgroundsAreCountedOnEveryRowKept) {
    Bytes cells;
    for (std::size_t row = 0; row < 30; ++row) {
        cells = joined(cells, {'x', static_cast<uint8_t>(row == 3 || row == 27 ? 0xC7 : 0x47)});
    }
    const ImportedScreen screen = importXBin(joined(xbinHeader(1, 30, 16, kNonBlink), cells));
    EXPECT_EQ(screen.tallCells.size(), 30U * 160U);
    EXPECT_EQ(screen.brightBackgroundCells, 2U);
}

TEST(XBinRecord, PaletteValuesKeepTheirLowSixBits) {
    Bytes palette(48);
    for (std::size_t at = 0; at < palette.size(); ++at) {
        palette[at] = static_cast<uint8_t>(at);
    }
    palette[5] = 0x7F;  // 127: a lying palette
    palette[6] = 0x40;
    const ImportedScreen screen = importXBin(joined(joined(xbinHeader(1, 1, 16, kPalette), palette), {'A', 7}));
    ASSERT_TRUE(screen.palette);
    EXPECT_EQ((*screen.palette)[4], 4U);
    EXPECT_EQ((*screen.palette)[5], 0x3FU);
    EXPECT_EQ((*screen.palette)[6], 0x00U);
    EXPECT_EQ((*screen.palette)[47], 47U);
    EXPECT_TRUE(hasWarning(screen, "holds 2 value(s) over 63"));
}

}  // namespace
