// Importing a person's font: raw 8x16 fonts, PSF1 and PSF2 fonts (plain and
// gzip-compressed) made by hand, the real XBin's own font, and fonts the
// player cannot take, each refused with its reason.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "author/importers/font_import.h"
#include "author/importers/screen_import.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Font = std::array<uint8_t, 4096>;
using testing_support::readBytes;

// Feeds fonts to author::importFont, which takes a path, and author::importFontData, which takes
// bytes, and checks that an accepted font yields the expected 4096 glyph bytes and a refused one a
// reason. The builders stack up: patternGlyphs makes the glyphs, psf1 or psf2 puts a header before
// them, and gzipStored wraps the result. Tests that need a path write into a temporary folder or
// name the fixture XBin. Headers are built apart from the data they describe, so a case can make
// the two disagree.
std::string artPath(const std::string& name) {
    return std::string(TEXTSHOW_ART_FIXTURES_DIR) + "/" + name;
}

Bytes concatenated(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Overwrites four bytes that must already exist, as indexing does not grow the vector: `at` + 4
// may not pass its end. 4096 (0x1000) becomes 00 10 00 00.
void putLittleEndian32(Bytes& bytes, std::size_t at, uint32_t value) {
    for (std::size_t byte = 0; byte < 4; ++byte) {
        bytes[at + byte] = static_cast<uint8_t>(value >> (8 * byte));
    }
}

// Glyphs whose every line differs from every other glyph's same line, so a
// glyph or a line out of place shows: glyph g's line l is g ^ (l * 17).
Bytes patternGlyphs(std::size_t glyphCount, std::size_t height) {
    Bytes glyphs(glyphCount * height);
    for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
        for (std::size_t line = 0; line < height; ++line) {
            glyphs[glyph * height + line] = static_cast<uint8_t>(glyph ^ (line * 17));
        }
    }
    return glyphs;
}

// The four header bytes hold no count of glyph bytes, so `glyphs` may be shorter than the mode
// promises: mode 0 with 200 glyphs gives 3200 bytes where 4096 are due.
Bytes psf1(uint8_t mode, uint8_t height, const Bytes& glyphs) {
    return concatenated({0x36, 0x04, mode, height}, glyphs);
}

Bytes psf2(uint32_t glyphCount, uint32_t height, uint32_t width, const Bytes& glyphs) {
    // The fields not set below, at offsets 4 and 12, stay zero.
    Bytes header(32, 0);
    const std::array<uint8_t, 4> magic = {0x72, 0xB5, 0x4A, 0x86};
    std::copy(magic.begin(), magic.end(), header.begin());
    putLittleEndian32(header, 8, 32);  // header size
    putLittleEndian32(header, 16, glyphCount);
    // A glyph's line takes whole bytes, so the width is rounded up: 16 lines of 9 pixels are 16 *
    // 2 = 32 bytes a glyph, and 8 pixels give 16.
    putLittleEndian32(header, 20, height * ((width + 7) / 8));
    putLittleEndian32(header, 24, height);
    putLittleEndian32(header, 28, width);
    return concatenated(header, glyphs);
}

// An image of one cell, so two bytes of image data complete the file; width and height are 16-bit,
// low byte first.
Bytes xbinHeader(uint8_t fontHeight, uint8_t flags) {
    return {'X', 'B', 'I', 'N', 0x1A, 1, 0, 1, 0, fontHeight, flags};
}

// The CRC-32 that gzip uses, worked out a bit at a time: it starts from all ones, takes each byte
// from its low bit up, and is inverted at the end. A reader that checks the trailer rejects the
// member if any of these differ.
uint32_t crc32(const Bytes& bytes) {
    uint32_t crc = 0xFFFFFFFFU;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    return ~crc;
}

// A gzip member holding `bytes` in one stored (uncompressed) deflate block.
Bytes gzipStored(const Bytes& bytes) {
    // The fourth byte, the flags, is zero, so no file name or other optional field follows and the
    // deflate data starts right after these ten bytes.
    Bytes gzip = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    // A stored block's length is 16 bits wide, so the input may be at most 65535 bytes. The
    // largest here is a PSF2 font of 32 + 4096 = 4128.
    const auto length = static_cast<uint16_t>(bytes.size());
    gzip.push_back(1);  // the last block, stored
    gzip.push_back(static_cast<uint8_t>(length & 0xFF));
    gzip.push_back(static_cast<uint8_t>(length >> 8));
    // Deflate wants the length again with its bits inverted: 4128 is 20 10, then DF EF.
    gzip.push_back(static_cast<uint8_t>(~length & 0xFF));
    gzip.push_back(static_cast<uint8_t>((~length >> 8) & 0xFF));
    gzip = concatenated(gzip, bytes);
    Bytes trailer(8);
    putLittleEndian32(trailer, 0, crc32(bytes));
    putLittleEndian32(trailer, 4, static_cast<uint32_t>(bytes.size()));
    return concatenated(gzip, trailer);
}

class FontImport : public testing_support::TempFolderTest {
protected:
    FontImport() : TempFolderTest("font_import_") {}

    // The stream closes as the function returns, so the importer finds the whole file. Writing to
    // a name used before replaces the earlier contents.
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

struct AcceptedCase {
    const char* name;
    const char* fileName;
    Bytes bytes;
};

// The same glyphs go in seven ways and must come out unchanged, so a header read as glyph data
// would shift them and fail. Raw bytes named .psf show that the contents decide, not the name.
TEST_F(FontImport, TakesRawPsfAndCompressedFonts) {
    const Bytes glyphs = patternGlyphs(256, 16);
    const std::vector<AcceptedCase> cases = {
        {"raw", "font.f16", glyphs},
        {"raw, named like anything", "font.psf", glyphs},
        {"PSF1", "font.psf", psf1(0, 16, glyphs)},
        {"PSF2", "font.psfu", psf2(256, 16, 8, glyphs)},
        {"PSF1, gzip-compressed", "font.psf.gz", gzipStored(psf1(0, 16, glyphs))},
        {"PSF2, gzip-compressed", "font.psf.gz", gzipStored(psf2(256, 16, 8, glyphs))},
        {"raw, gzip-compressed", "font.f16.gz", gzipStored(glyphs)},
    };
    for (const AcceptedCase& acceptedCase : cases) {
        SCOPED_TRACE(acceptedCase.name);
        Font font{};
        std::string error;
        ASSERT_TRUE(author::importFont(write(acceptedCase.fileName, acceptedCase.bytes), font, error)) << error;
        EXPECT_TRUE(std::equal(font.begin(), font.end(), glyphs.begin()));
    }
}

TEST_F(FontImport, TakesTheXBinsOwnFont) {
    const std::string path = artPath("bs-alove.xb");
    const Bytes xbin = readBytes(path);
    // Guards the reads at offset 59 below, which would run past the end of a shorter file.
    ASSERT_GE(xbin.size(), 59U + 4096U);
    Font font{};
    std::string error;
    ASSERT_TRUE(author::importFont(path, font, error)) << error;
    // After the 11-byte header and the 48-byte palette.
    EXPECT_TRUE(std::equal(font.begin(), font.end(), xbin.begin() + 59));

    // The screen importer reads the same file's font by its own route; both must agree.
    author::ImportedScreen screen;
    ASSERT_TRUE(author::importScreen(path, screen, error)) << error;
    ASSERT_TRUE(screen.font);
    EXPECT_EQ(*screen.font, font);

    // The font alone is read: an XBin whose image is cut short still gives it.
    const Bytes cut(xbin.begin(), xbin.begin() + 59 + 4096 + 10);
    // A new array, so the comparison cannot pass on the glyphs left by the import above.
    Font fromCut{};
    ASSERT_TRUE(author::importFontData(cut, fromCut, error)) << error;
    EXPECT_EQ(fromCut, font);
}

struct RefusedCase {
    const char* name;
    Bytes bytes;
    const char* fragment;
};

TEST(FontImportRefuses, FontsThePlayerCannotTake) {
    const std::vector<RefusedCase> cases = {
        {"empty", {}, "the file is empty"},
        {"4095 bytes", Bytes(4095, 0x55), "4095 bytes, where a raw 8x16 font is 4096"},
        {"4097 bytes", Bytes(4097, 0x55), "4097 bytes"},
        {"raw 8x14", Bytes(256 * 14, 0), "(a raw font of glyphs 14 lines high? the player needs 16)"},
        {"PSF1 of 8-line glyphs", psf1(0, 8, patternGlyphs(256, 8)),
         "has glyphs 8 lines high; the player needs 16"},
        {"PSF2 of 8-line glyphs", psf2(256, 8, 8, patternGlyphs(256, 8)),
         "has glyphs 8 lines high; the player needs 16"},
        {"PSF2 of glyphs 9 pixels wide", psf2(256, 16, 9, Bytes(256 * 32, 0)),
         "has glyphs 9 pixels wide; the player needs 8"},
        {"PSF1 of 512 glyphs", psf1(1, 16, patternGlyphs(512, 16)), "512 glyphs"},
        {"PSF2 of 512 glyphs", psf2(512, 16, 8, patternGlyphs(512, 16)), "512 glyphs"},
        {"PSF1 cut inside its glyphs", psf1(0, 16, patternGlyphs(200, 16)), "ends inside the glyphs"},
        {"PSF2 cut inside its header", Bytes{0x72, 0xB5, 0x4A, 0x86, 0, 0}, "ends inside the PSF2 header"},
        {"XBin without a font", concatenated(xbinHeader(16, 0), {'a', 7}), "carries no font"},
        {"XBin font of 0-line glyphs", concatenated(xbinHeader(0, 0x02), Bytes(16, 0)),
         "glyphs 0 lines high; a font's are 1 to 32"},
        {"XBin font of 14-line glyphs", concatenated(xbinHeader(14, 0x02), Bytes(256 * 14, 0)),
         "glyphs 14 lines high; a font given as --font has 16"},
        {"XBin cut inside its font", concatenated(xbinHeader(16, 0x02), Bytes(1000, 0)),
         "ends inside the XBin font (1000 of 4096 bytes)"},
        {"ANSI art", Bytes{0x1B, '[', '0', 'm', 'h', 'i'}, "no PSF or XBin header"},
    };
    for (const RefusedCase& refusedCase : cases) {
        SCOPED_TRACE(refusedCase.name);
        Font font{};
        // A mark in the first byte: a refused import must leave the caller's font alone, and a
        // glyph byte written there would replace it.
        font[0] = 0xA5;
        std::string error;
        EXPECT_FALSE(author::importFontData(refusedCase.bytes, font, error));
        EXPECT_NE(error.find(refusedCase.fragment), std::string::npos) << error;
        EXPECT_EQ(font[0], 0xA5) << "the font was changed";
    }
}

TEST_F(FontImport, ErrorsNameThePath) {
    Font font{};
    std::string error;
    const std::string shortFont = write("short.f16", Bytes(4095, 0));
    EXPECT_FALSE(author::importFont(shortFont, font, error));
    // Searching backwards from position 0 can match only at the start, so the message has to open
    // with the quoted path.
    EXPECT_EQ(error.rfind("\"" + shortFont + "\": ", 0), 0U) << error;

    const std::string missing = (folder / "missing.psf").string();
    EXPECT_FALSE(author::importFont(missing, font, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// Every cut of a real PSF-like font and of the XBin is taken or refused with
// a reason; none crashes.
TEST(FontImportRobustness, EveryPrefix) {
    const std::vector<Bytes> wholes = {psf2(256, 16, 8, patternGlyphs(256, 16)),
                                       psf1(0, 16, patternGlyphs(256, 16)), readBytes(artPath("bs-alove.xb"))};
    for (const Bytes& whole : wholes) {
        ASSERT_FALSE(whole.empty());
        std::size_t taken = 0;
        // Both ends count: length 0 is the empty file, and the last is the whole font.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            Font font{};
            std::string error;
            if (author::importFontData(prefix, font, error)) {
                ++taken;
            } else {
                // Ends the test at the first cut without a reason, rather than failing again for
                // thousands of lengths.
                ASSERT_FALSE(error.empty()) << "cut to " << length;
            }
        }
        // Whole fonts are taken, and so is any cut at 4096 bytes (a raw font)
        // and, for the XBin, any cut after its font.
        EXPECT_GE(taken, 2U);
    }
}

}  // namespace
