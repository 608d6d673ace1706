/*
 * Checks the conversion of PSF console fonts into an image of 256 glyphs of 8x16 pixels in code
 * page 437 order. Apart from one real compressed font, the input is built in memory: a shape sets
 * the header's fields, and a function from glyph to characters fills the Unicode table. The same
 * synthetic glyph patterns go into the fonts and are looked up again in the result, so the tests
 * can tell where each glyph ended up. Two tables of cases drive the conversion, one for fonts that
 * must convert, with the glyph order it must report, and one for fonts it must refuse, with the
 * start of the message.
 */
#include "asset_io/psf_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "asset_io/gzip_file.h"
#include "common/atomic_file.h"
#include "common/cp437.h"
#include "common/file_reading.h"

namespace {

using asset_io::kGlyphCount;
using asset_io::kGlyphHeight;

// Glyph `index` of a synthetic font: its first row holds the index and the
// others differ from row to row, so any glyph that lands in the wrong
// place, or any shifted row, shows.
std::vector<uint8_t> syntheticGlyph(size_t index) {
    std::vector<uint8_t> rows(kGlyphHeight);
    for (size_t row = 0; row < kGlyphHeight; ++row) {
        // The sum wraps at 256: glyph 65 has 65 in row 0, 224 in row 1, 253 in row 2 and 26 in row
        // 3. Rows 1 and 2 differ by 29 and so cannot both be zero, which means no synthetic glyph
        // can be mistaken for a blank one. Patterns repeat from glyph 256 on, so they tell apart
        // only the 256 glyphs of a usable font.
        rows[row] = static_cast<uint8_t>(row == 0 ? index : index * 3 + row * 29);
    }
    return rows;
}

std::vector<uint8_t> syntheticGlyphs(size_t count, size_t height) {
    std::vector<uint8_t> glyphs;
    for (size_t index = 0; index < count; ++index) {
        std::vector<uint8_t> glyph = syntheticGlyph(index);
        // A smaller height cuts rows off the bottom and a larger one adds zero bytes, which gives
        // the 14-byte and 32-byte glyphs of the refused fonts.
        glyph.resize(height);
        glyphs.insert(glyphs.end(), glyph.begin(), glyph.end());
    }
    return glyphs;
}

// What each glyph shows, for a Unicode table: by default glyph i shows
// code page 437 code i. U+FFFE stands for the format's marker that starts
// the glyph's sequences of several characters.
constexpr char32_t kSequenceMarker = U'\uFFFE';
using Shows = std::function<std::u32string(size_t glyph)>;

// The cast wraps the glyph number, so in a font of 512 glyphs the second half shows the same
// characters as the first.
std::u32string inCp437Order(size_t glyph) {
    return std::u32string(1, common::cp437ToUnicode(static_cast<uint8_t>(glyph)));
}

// Glyph 0 shows code 255 and glyph 255 shows code 0. It works for glyph numbers below 256 only, as
// the subtraction is unsigned.
std::u32string reversed(size_t glyph) { return inCp437Order(kGlyphCount - 1 - glyph); }

// The defaults describe a font that converts, so a case names only the fields it changes. The mode
// and the glyph count are not derived from each other: a 512-glyph font needs mode bit 0x01 and
// the count set together.
struct Psf1Shape {
    uint8_t mode = 0x02;  // A Unicode table, 256 glyphs.
    uint8_t height = 16;
    size_t glyphCount = 256;
};

std::vector<uint8_t> makePsf1(const Psf1Shape& shape, const Shows& shows) {
    std::vector<uint8_t> font = {0x36, 0x04, shape.mode, shape.height};
    const std::vector<uint8_t> glyphs = syntheticGlyphs(shape.glyphCount, shape.height);
    font.insert(font.end(), glyphs.begin(), glyphs.end());
    // Writes the low byte first and keeps 16 bits, so table characters must lie at or below
    // U+FFFF. The sequence marker needs no special case, since PSF1 stores it as the value 0xFFFE
    // itself.
    const auto put16 = [&font](uint32_t value) {
        font.push_back(static_cast<uint8_t>(value & 0xFF));
        font.push_back(static_cast<uint8_t>(value >> 8));
    };
    if ((shape.mode & 0x02) != 0) {
        for (size_t glyph = 0; glyph < shape.glyphCount; ++glyph) {
            for (const char32_t character : shows(glyph)) {
                put16(static_cast<uint32_t>(character));
            }
            // Ends the glyph's entry. Entries carry no glyph number, so the reader knows the glyph
            // by counting these.
            put16(0xFFFF);
        }
    }
    return font;
}

// The bytes per glyph stand apart from the height and width so that a case can make them disagree,
// as padded glyphs do. A width of 9 needs two bytes a row, hence 32 bytes for 16 rows.
struct Psf2Shape {
    uint32_t flags = 1;  // A Unicode table.
    uint32_t glyphCount = 256;
    uint32_t bytesPerGlyph = 16;
    uint32_t height = 16;
    uint32_t width = 8;
};

// Encodes characters up to U+FFFF, in one to three bytes; a larger value would not fit the
// three-byte form. For example, U+2588 becomes E2 96 88.
void appendUtf8(std::vector<uint8_t>& bytes, char32_t character) {
    const auto value = static_cast<uint32_t>(character);
    if (value < 0x80) {
        bytes.push_back(static_cast<uint8_t>(value));
    } else if (value < 0x800) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | (value >> 6)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (value & 0x3F)));
    } else {
        bytes.push_back(static_cast<uint8_t>(0xE0 | (value >> 12)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((value >> 6) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (value & 0x3F)));
    }
}

std::vector<uint8_t> makePsf2(const Psf2Shape& shape, const Shows& shows) {
    std::vector<uint8_t> font;
    const auto put32 = [&font](uint32_t value) {
        // Lowest byte first whatever the host's byte order, so the magic number comes out as 72 B5
        // 4A 86, the bytes the cut-short PSF2 header below begins with.
        for (int shift = 0; shift < 32; shift += 8) {
            font.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    put32(0x864AB572);  // Magic.
    put32(0);           // Version.
    // Eight fields of four bytes; the glyphs follow directly after them.
    put32(32);          // Header size.
    put32(shape.flags);
    put32(shape.glyphCount);
    put32(shape.bytesPerGlyph);
    put32(shape.height);
    put32(shape.width);
    const std::vector<uint8_t> glyphs = syntheticGlyphs(shape.glyphCount, shape.bytesPerGlyph);
    font.insert(font.end(), glyphs.begin(), glyphs.end());
    if ((shape.flags & 1) != 0) {
        for (size_t glyph = 0; glyph < shape.glyphCount; ++glyph) {
            for (const char32_t character : shows(glyph)) {
                // The marker must not go through appendUtf8, which would write it as the three
                // bytes EF BF BE. The format uses the single byte 0xFE here and 0xFF to end an
                // entry; neither byte occurs in valid UTF-8, so they cannot be taken for part of a
                // character.
                if (character == kSequenceMarker) {
                    font.push_back(0xFE);
                } else {
                    appendUtf8(font, character);
                }
            }
            font.push_back(0xFF);
        }
    }
    return font;
}

// A view into the image, not a copy, so the font must outlive it. Code 0xDB, for example, starts
// at byte 219 * 16 = 3,504.
std::span<const uint8_t> glyphOf(const asset_io::FontImage& font, size_t code) {
    return std::span<const uint8_t>(font).subspan(code * kGlyphHeight, kGlyphHeight);
}

bool isBlank(std::span<const uint8_t> glyph) {
    return std::ranges::all_of(glyph, [](uint8_t row) { return row == 0; });
}

TEST(PsfFont, ConvertsTheConsoleFontInCp437Order) {
    std::vector<uint8_t> psf;
    std::string error;
    ASSERT_TRUE(asset_io::readGzipFileUpTo(TEXTSHOW_CONSOLE_FONT, asset_io::kMostFontFileBytes, "a font", psf, error)) << error;
    asset_io::FontImage font{};
    // Starts at a value other than the expected one, so the check below passes only if the
    // conversion set it.
    asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
    ASSERT_TRUE(asset_io::convertPsfFont(psf, font, order, error)) << error;

    EXPECT_EQ(order, asset_io::GlyphOrder::Verified);
    EXPECT_EQ(font.size(), 4096U);
    EXPECT_FALSE(isBlank(glyphOf(font, 'A')));
    EXPECT_TRUE(isBlank(glyphOf(font, ' ')));
    // The full block is lit on every row: a font one glyph out of place fails.
    EXPECT_TRUE(std::ranges::all_of(glyphOf(font, 0xDB), [](uint8_t row) { return row == 0xFF; }));
}

TEST(PsfFont, RefusesATruncatedCompressedFile) {
    std::vector<uint8_t> compressed;
    std::string error;
    ASSERT_TRUE(common::readFileUpTo(TEXTSHOW_CONSOLE_FONT, asset_io::kMostFontFileBytes, "a font", compressed, error)) << error;
    // Half the file keeps the gzip header but loses the end of the data and the checksum and
    // length that close the stream.
    compressed.resize(compressed.size() / 2);
    const std::string path = testing::TempDir() + "/truncated-font.psf.gz";
    ASSERT_TRUE(common::writeFileAtomically(path, compressed, error)) << error;

    std::vector<uint8_t> psf;
    asset_io::FontImage font{};
    asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
    // The conversion runs only if the unpacking succeeded. Either step may be the one to refuse,
    // as long as a message is left behind.
    const bool converted = asset_io::readGzipFileUpTo(path, asset_io::kMostFontFileBytes, "a font", psf, error) && asset_io::convertPsfFont(psf, font, order, error);
    EXPECT_FALSE(converted);
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);
}

struct ConvertedCase {
    std::string_view name;
    std::function<std::vector<uint8_t>()> makeFont;
    // Unchecked where the font has no table to check against, Verified where the table shows the
    // glyphs already in place, Reordered where they had to be moved.
    asset_io::GlyphOrder order;
    // The synthetic glyph expected at each code, or none for a blank one.
    std::function<std::optional<size_t>(size_t code)> source;
};

TEST(PsfFont, PutsGlyphsInCp437Order) {
    const auto same = [](size_t code) { return std::optional<size_t>(code); };
    // The glyph that a reversed font holds for a code: code 0x41 comes from glyph 255 - 65 = 190.
    const auto flipped = [](size_t code) { return std::optional<size_t>(kGlyphCount - 1 - code); };
    const ConvertedCase kCases[] = {
        {"PSF1 without a table", [] { return makePsf1({.mode = 0}, inCp437Order); }, asset_io::GlyphOrder::Unchecked,
         same},
        {"PSF1 in order", [] { return makePsf1({}, inCp437Order); }, asset_io::GlyphOrder::Verified, same},
        {"PSF2 without a table", [] { return makePsf2({.flags = 0}, inCp437Order); }, asset_io::GlyphOrder::Unchecked,
         same},
        {"PSF2 in order", [] { return makePsf2({}, inCp437Order); }, asset_io::GlyphOrder::Verified, same},
        {"PSF1 in order, with more characters and sequences per glyph",
         [] {
             // Mode 0x06 sets the table bit 0x02 and the sequence bit 0x04 together.
             return makePsf1({.mode = 0x06}, [](size_t glyph) {
                 // The right character stands between two private-use ones, so the search must
                 // look past the first character of an entry. After the marker, every glyph has a
                 // sequence beginning with A; a reader that counted its characters singly would
                 // find U+0041 at all 256 glyphs.
                 return U"\uE000" + inCp437Order(glyph) + U"\uE001" + kSequenceMarker + U"\u0041\u0301";
             });
         },
         asset_io::GlyphOrder::Verified, same},
        {"PSF2 in order, with more characters and sequences per glyph",
         [] {
             return makePsf2({}, [](size_t glyph) {
                 return U"\uE000" + inCp437Order(glyph) + U"\uE001" + kSequenceMarker + U"\u0041\u0301";
             });
         },
         asset_io::GlyphOrder::Verified, same},
        {"PSF1 in reverse order", [] { return makePsf1({}, reversed); }, asset_io::GlyphOrder::Reordered, flipped},
        {"PSF2 in reverse order", [] { return makePsf2({}, reversed); }, asset_io::GlyphOrder::Reordered, flipped},
        {"PSF2 out of order and without the control pictures",
         [] {
             return makePsf2({}, [](size_t glyph) {
                 const size_t code = kGlyphCount - 1 - glyph;
                 // Codes 0x00 to 0x1F and 0x7F get a private-use character instead of their own,
                 // so the table has no glyph for these 33 codes. The conversion must still succeed
                 // and leave them blank, unlike the printable characters missing in the refused
                 // fonts.
                 return code < 0x20 || code == 0x7F ? std::u32string(U"\uE000") : inCp437Order(code);
             });
         },
         asset_io::GlyphOrder::Reordered,
         [](size_t code) {
             return code < 0x20 || code == 0x7F ? std::nullopt : std::optional<size_t>(kGlyphCount - 1 - code);
         }},
    };
    for (const ConvertedCase& testCase : kCases) {
        asset_io::FontImage font{};
        asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
        std::string error;
        // ASSERT, because the image means nothing after a failed conversion; this also skips the
        // cases that follow.
        ASSERT_TRUE(asset_io::convertPsfFont(testCase.makeFont(), font, order, error)) << testCase.name << ": " << error;
        EXPECT_EQ(order, testCase.order) << testCase.name;
        for (size_t code = 0; code < kGlyphCount; ++code) {
            const std::optional<size_t> source = testCase.source(code);
            if (source) {
                // The expected rows are computed afresh from the glyph's number, so both a
                // misplaced glyph and a shifted row show up with the code they belong to.
                EXPECT_TRUE(std::ranges::equal(glyphOf(font, code), syntheticGlyph(*source)))
                    << testCase.name << ": code " << code;
            } else {
                EXPECT_TRUE(isBlank(glyphOf(font, code))) << testCase.name << ": code " << code;
            }
        }
    }
}

struct RefusedCase {
    std::string_view name;
    std::function<std::vector<uint8_t>()> makeFont;
    // A case may leave off the end of a long message, as "the font has 128 glyphs" does.
    std::string_view expectedError;  // How the message starts.
};

TEST(PsfFont, RefusesFontsItCannotUse) {
    const RefusedCase kCases[] = {
        {"an empty file", [] { return std::vector<uint8_t>(); }, "not a PSF1 or PSF2 font"},
        {"no magic number", [] { return std::vector<uint8_t>(4096, 0); }, "not a PSF1 or PSF2 font"},
        {"a PSF1 header cut short",
         [] {
             // One byte short of the four-byte header, with the magic number whole, so the file is
             // still recognised as PSF1.
             return std::vector<uint8_t>{0x36, 0x04, 0x02};
         },
         "the file ends inside the PSF1 header"},
        {"a PSF2 header cut short", [] { return std::vector<uint8_t>{0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0}; },
         "the file ends inside the PSF2 header"},
        {"PSF1 with 512 glyphs", [] { return makePsf1({.mode = 0x03, .glyphCount = 512}, inCp437Order); },
         "the font has 512 glyphs of 8x16 pixels; it needs 256 of 8x16"},
        {"PSF1 of 8x14 glyphs", [] { return makePsf1({.height = 14}, inCp437Order); },
         "the font has 256 glyphs of 8x14 pixels"},
        {"PSF2 of 9x16 glyphs", [] { return makePsf2({.bytesPerGlyph = 32, .width = 9}, inCp437Order); },
         "the font has 256 glyphs of 9x16 pixels"},
        {"PSF2 with 128 glyphs", [] { return makePsf2({.glyphCount = 128}, inCp437Order); }, "the font has 128 glyphs"},
        {"PSF2 with padded glyphs", [] { return makePsf2({.bytesPerGlyph = 32}, inCp437Order); },
         "the font's glyphs have 32 bytes"},
        {"PSF1 glyphs cut short",
         [] {
             // Without a table the glyphs come last, so dropping one byte cuts into glyph 255;
             // with a table it would cut the table instead.
             std::vector<uint8_t> font = makePsf1({.mode = 0}, inCp437Order);
             font.pop_back();
             return font;
         },
         "the file ends inside the glyphs"},
        {"PSF2 glyphs cut short",
         [] {
             std::vector<uint8_t> font = makePsf2({}, inCp437Order);
             // Keeps the header and 4,000 of the 4,096 glyph bytes, which is 250 whole glyphs, and
             // drops the table with the rest.
             font.resize(32 + 4000);
             return font;
         },
         "the file ends inside the glyphs"},
        {"PSF1 table cut short",
         [] {
             // Leaves half of the two-byte end mark of the last entry.
             std::vector<uint8_t> font = makePsf1({}, inCp437Order);
             font.pop_back();
             return font;
         },
         "the Unicode table ends inside the entry for glyph 255"},
        {"PSF2 table cut short",
         [] {
             // Here the end mark is a single byte, so the last entry keeps its character but is
             // never closed.
             std::vector<uint8_t> font = makePsf2({}, inCp437Order);
             font.pop_back();
             return font;
         },
         "the Unicode table ends inside the entry for glyph 255"},
        {"PSF2 table with malformed UTF-8",
         [] {
             std::vector<uint8_t> font = makePsf2({}, inCp437Order);
             // 0xC3 opens a two-byte character, but the next byte is the entry's end mark 0xFF,
             // which cannot continue it.
             font[32 + 4096] = 0xC3;  // Glyph 0's entry: U+0000, now a cut-short sequence.
             return font;
         },
         "the Unicode table's entry for glyph 0 is not valid UTF-8"},
        {"a printable character missing",
         [] {
             // In reverse order glyph 0xC9, or 201, would show code 255 - 201 = 54, which is 0x36,
             // the digit 6. Giving it a character outside code page 437 leaves that digit without
             // a glyph.
             return makePsf2({},
                             [](size_t glyph) { return glyph == 0xC9 ? std::u32string(U"\u2713") : reversed(glyph); });
         },
         "the font has no glyph for U+0036 (code page 437 code 0x36)"},
        {"PSF1 with a printable character only in a sequence",
         [] {
             // A lone A after the marker is still part of a sequence and must not count as the
             // glyph's own character. The other 255 glyphs are in order, so U+0041 is the one
             // character missing.
             return makePsf1({.mode = 0x06}, [](size_t glyph) {
                 return glyph == 'A' ? std::u32string(U"\uE000") + kSequenceMarker + U"A" : inCp437Order(glyph);
             });
         },
         "the font has no glyph for U+0041 (code page 437 code 0x41)"},
        {"PSF2 with a printable character only in a sequence",
         [] {
             // The same font in the other format, where the marker is a byte among UTF-8
             // characters rather than a 16-bit value.
             return makePsf2({}, [](size_t glyph) {
                 return glyph == 'A' ? std::u32string(U"\uE000") + kSequenceMarker + U"A" : inCp437Order(glyph);
             });
         },
         "the font has no glyph for U+0041 (code page 437 code 0x41)"},
    };
    for (const RefusedCase& testCase : kCases) {
        asset_io::FontImage font{};
        asset_io::GlyphOrder order = asset_io::GlyphOrder::Unchecked;
        std::string error;
        // EXPECT lets the remaining cases run; the message is checked as well, so a font refused
        // for the wrong reason still fails.
        EXPECT_FALSE(asset_io::convertPsfFont(testCase.makeFont(), font, order, error)) << testCase.name;
        EXPECT_TRUE(error.starts_with(testCase.expectedError))
            << testCase.name << "\n  got:      " << error << "\n  expected: " << testCase.expectedError;
    }
}

}  // namespace
