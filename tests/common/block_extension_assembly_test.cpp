// The block assembler's extension and trailer: a tall screen's extension
// reads back through the format's one reader, an executable carries it at
// its end behind a trailer, and a trailer that lies is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/block_assembly.h"
#include "formats/block_extension.h"
#include "support/tall_screens.h"

namespace {

namespace extension = formats::extension;
using Bytes = std::vector<uint8_t>;

// The cells of `rows` rows, each row telling its number.
Bytes tallCells(uint16_t rows) {
    Bytes cells;
    // A 16-bit counter is enough for 65535 rows: the last row is 65534, and the next step makes
    // the counter equal to `rows` before it could wrap to 0.
    for (uint16_t row = 0; row < rows; ++row) {
        const Bytes line = testing_support::tallScreenRow(row);
        cells.insert(cells.end(), line.begin(), line.end());
    }
    return cells;
}

Bytes built(const Bytes& cells, uint8_t selfScroll) {
    Bytes bytes;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one. After a failed build the caller still gets `bytes`, with the failure
    // already recorded.
    EXPECT_TRUE(common::buildExtension({cells, selfScroll, false, {}}, bytes, error)) << error;
    return bytes;
}

TEST(TallScreenExtension, ReadsBackThroughTheFormatsReader) {
    // The first and last cases are the limits: 26 rows is the fewest an extension with cells holds
    // and 65535 the most, and 255 is the largest selfScroll its byte can give.
    const struct Case {
        uint16_t rows;
        uint8_t selfScroll;
    } cases[] = {{26, 0}, {140, 11}, {10'000, 1}, {65'535, 255}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rows);
        const Bytes cells = tallCells(test.rows);
        const Bytes bytes = built(cells, test.selfScroll);
        // The layout the test extensions are made in, byte for byte.
        EXPECT_EQ(bytes, testing_support::tallScreenExtension(test.rows, test.selfScroll));
        extension::TallScreen screen;
        const auto size = static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(extension::readTallScreen(bytes.data(), size, size, screen), extension::Check::Valid);
        EXPECT_EQ(screen.rows, test.rows);
        EXPECT_EQ(screen.selfScroll, test.selfScroll);
        // cellsAt is an offset from the extension's start, so the cells are found where the reader
        // says and not at a position fixed here.
        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), bytes.begin() + screen.cellsAt));
        // A 16-byte header and 160 bytes for each row, so 26 rows make 16 + 4160 = 4176 bytes.
        EXPECT_EQ(bytes.size(), 16u + test.rows * 160u);
    }
}

TEST(TallScreenExtension, RefusesWhatIsNoTallScreen) {
    // Each size breaks one rule. 140 * 160 + 80 = 22480 bytes is no multiple of 160, 25 rows is
    // one below the least, and 65536 is one above the most and would become 0 if cut to 16 bits.
    const struct Case {
        const char* name;
        std::size_t cellBytes;
        const char* fragment;
    } cases[] = {
        {"half a row more", 140 * 160 + 80, "not whole rows of 160"},
        {"the screen's own 25 rows", 25 * 160, "has 25 rows; an extension holds 26 to 65535"},
        {"more rows than a header gives", 65'536u * 160, "has 65536 rows"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Bytes that no build would give, so the last check shows that a refused build leaves its
        // output as it was.
        Bytes bytes = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(common::buildExtension({Bytes(test.cellBytes, 0x20), 0, false, {}}, bytes, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
        EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    }
}

// No rows: an extension of its options alone (a looping song for art the
// standard screen holds).
TEST(TallScreenExtension, NoRowsMakesAnExtensionOfOptionsAlone) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(common::buildExtension({Bytes{}, 0, true, {}}, bytes, error)) << error;
    // The header alone, 16 + 0 * 160. Zero rows are accepted although 1 to 25 are not, so
    // hasTallScreen has to be asked before the cells are used.
    ASSERT_EQ(bytes.size(), 16u);
    formats::extension::TallScreen screen;
    ASSERT_EQ(formats::extension::readTallScreen(bytes.data(), 16, 16, screen), formats::extension::Check::Valid);
    EXPECT_FALSE(formats::extension::hasTallScreen(screen));
    EXPECT_TRUE(formats::extension::loopsSong(screen));
}

// How the art is shown makes a version 2 extension, laid out as the test
// extensions are; the largest is the format's largest.
TEST(ArtDisplayExtension, ReadsBackThroughTheFormatsReader) {
    const struct Case {
        uint16_t rows;
        uint8_t flags;
        uint8_t fontHeight;
    } cases[] = {
        {0, extension::kIceColours, 0},
        {30, extension::kEightDotCells | extension::kLoopSong, 8},
        {60, extension::kIceColours | extension::kOwnPalette | extension::kEightDotCells, 14},
        {65'535, extension::kOwnPalette, 32},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rows);
        // The expected bytes also supply the palette and font below, so the builder gets the same
        // input as the support function and must lay it out in the same way.
        const Bytes expected = testing_support::artDisplayExtension(test.rows, test.flags, test.fontHeight);
        common::TallScreenParts parts{};
        const Bytes cells = tallCells(test.rows);
        parts.cells = cells;
        parts.loopSong = (test.flags & extension::kLoopSong) != 0;
        parts.display.iceColours = (test.flags & extension::kIceColours) != 0;
        parts.display.eightDotCells = (test.flags & extension::kEightDotCells) != 0;
        if ((test.flags & extension::kOwnPalette) != 0) {
            parts.display.palette.emplace();
            // The palette is the 48 bytes from 17 up to 65. It is left unset when the flag is
            // missing, which is how the builder is told that the art has none.
            std::copy(expected.begin() + 17, expected.begin() + 65, parts.display.palette->begin());
        }
        parts.display.fontHeight = test.fontHeight;
        // Glyph data starts at byte 67 and takes 256 bytes for each scan line: a height of 14
        // gives 3584 bytes, and a height of 0 an empty font.
        parts.display.font.assign(expected.begin() + 67, expected.begin() + 67 + test.fontHeight * 256);
        Bytes bytes;
        std::string error;
        ASSERT_TRUE(common::buildExtension(parts, bytes, error)) << error;
        EXPECT_EQ(bytes, expected);
        extension::TallScreen screen;
        EXPECT_EQ(common::readExtension(bytes, screen), extension::Check::Valid);
        // The most rows with the tallest font, but without a record, so the size falls short of
        // the largest by exactly the room kept for a record.
        if (test.rows == 65'535 && test.fontHeight == 32) {
            EXPECT_EQ(bytes.size(), extension::kLargestSize - extension::kLargestRecordSize);
        }
    }
}

// A record alone asks for version 2, which carries it after the cells; one
// larger than SAUCE's largest is refused.
TEST(ArtDisplayExtension, CarriesTheArtsRecordLast) {
    // Fourteen bytes with the marks of a comment block and a SAUCE record but not their full
    // length. The build must still succeed, so the builder has to carry a record as plain bytes.
    const Bytes record = {0x1A, 'C', 'O', 'M', 'N', 'T', 'x', 'S', 'A', 'U', 'C', 'E', '0', '0'};
    common::TallScreenParts parts{};
    const Bytes cells = tallCells(30);
    parts.cells = cells;
    parts.record = record;
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(common::buildExtension(parts, bytes, error)) << error;
    EXPECT_EQ(bytes, testing_support::artDisplayExtension(30, 0, 0, record));

    // One byte past the limit. 16454 is the end-of-file byte, the 5 letters of COMNT, 255 comment
    // lines of 64 bytes and the 128-byte record: 1 + 5 + 16320 + 128.
    const Bytes tooLarge(extension::kLargestRecordSize + 1, 0x20);
    parts.record = tooLarge;
    Bytes untouched = {1, 2, 3};
    EXPECT_FALSE(common::buildExtension(parts, untouched, error));
    EXPECT_NE(error.find("a SAUCE record has at most 16454"), std::string::npos) << error;
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
}

TEST(ArtDisplayExtension, RefusesAFontOrPaletteTheFormatCannotHold) {
    // The 33-line font has the 8448 bytes its height asks for, so the height alone is wrong; the
    // 8-line one has 2047 of 2048 bytes. A DAC component has 6 bits, so 63 is its largest value.
    const struct Case {
        const char* name;
        uint8_t fontHeight;
        std::size_t fontBytes;
        uint8_t colour;
        const char* fragment;
    } cases[] = {
        {"33 lines", 33, 33 * 256, 0, "33 scan lines high; cells hold 1 to 32"},
        {"a font short of its glyphs", 8, 8 * 256 - 1, 0, "not the 2048 of 256 glyphs 8 lines high"},
        {"a colour past the DAC's", 0, 0, 64, "a colour component of 64"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // No cells are given. That is allowed by itself, so a refusal here comes from the font or
        // the palette.
        common::TallScreenParts parts{};
        parts.display.fontHeight = test.fontHeight;
        parts.display.font.assign(test.fontBytes, 0x55);
        parts.display.palette.emplace();
        parts.display.palette->fill(test.colour);
        Bytes bytes = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(common::buildExtension(parts, bytes, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
        EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
    }
}

// An executable's bytes: anything, here a pattern that ends unlike a trailer.
Bytes executableOf(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    return bytes;
}

TEST(ExecutableTrailer, CarriesTheExtensionAtTheEndAndIsFoundAgain) {
    const Bytes player = executableOf(5000);
    const Bytes tall = built(tallCells(30), 11);
    Bytes carrying = player;
    common::appendExtensionWithTrailer(carrying, tall);
    // The trailer takes 12 bytes, 4 for the size and 8 for the signature. Here the extension has
    // 16 + 30 * 160 = 4816 bytes, and the whole file 5000 + 4816 + 12 = 9828.
    ASSERT_EQ(carrying.size(), player.size() + tall.size() + 12);
    // The trailer is the extension's size and the signature, as the player
    // reads it from its file's last 12 bytes.
    const uint8_t* trailer = carrying.data() + carrying.size() - 12;
    EXPECT_EQ(extension::readTrailer(trailer, static_cast<uint32_t>(carrying.size())), tall.size());
    EXPECT_EQ(std::string(trailer + 4, trailer + 12), "TSEXTAIL");

    common::CarriedExtension carried;
    std::string error;
    ASSERT_TRUE(common::findCarriedExtension(carrying, carried, error)) << error;
    EXPECT_EQ(carried.executableSize, player.size());
    EXPECT_TRUE(std::ranges::equal(carried.extension, tall));

    // A player without one is all its own bytes, however short.
    for (const std::size_t size : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{5000}}) {
        // Files of 0 and 11 bytes are too short for a trailer, and 12 is exactly the length of
        // one. `carried` still holds the extension found above, so the search must also reset it.
        const Bytes plain = executableOf(size);
        ASSERT_TRUE(common::findCarriedExtension(plain, carried, error)) << error;
        EXPECT_EQ(carried.executableSize, size);
        EXPECT_TRUE(carried.extension.empty());
    }
}

// `first` is taken by value, as `bytes` is in withTrailer, so the cases below can share one player
// and one extension without changing them.
Bytes concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Puts a trailer giving `size` at the end of `bytes`.
Bytes withTrailer(Bytes bytes, uint32_t size) {
    // Writes the size with its lowest byte first: 4816 is 0x12D0 and becomes D0 12 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(size >> shift));
    }
    bytes.insert(bytes.end(), std::begin(extension::kTrailerSignature), std::end(extension::kTrailerSignature));
    return bytes;
}

TEST(ExecutableTrailer, ATrailerThatLiesIsRefused) {
    const Bytes player = executableOf(3000);
    const Bytes tall = built(tallCells(30), 0);
    // Each damaged copy differs from a valid extension in one point, so that the check it is meant
    // for is the one that refuses it. Version 3 is one past the version 2 built above.
    Bytes unknownVersion = tall;
    unknownVersion[extension::kVersionAt] = 3;
    Bytes rowsPastTheData = tall;
    rowsPastTheData[extension::kRowsAt] = 31;
    // The trailer will give this shortened size, 4815, so trailer and file agree and the
    // extension's own length is what shows the missing byte.
    Bytes cutShort(tall.begin(), tall.end() - 1);
    const struct Case {
        const char* name;
        // The sizes 3001 and 100 are put behind a player of 3000 bytes. The first reaches one byte
        // too far; the second fits but points at byte 2900, where the player's pattern holds no
        // signature.
        Bytes file;
        const char* fragment;
    } cases[] = {
        {"a size past the file", withTrailer(player, 3001), "more than the file holds before it"},
        {"a size of nothing", withTrailer(player, 0), "gives a size of 0 bytes"},
        {"an unknown version", withTrailer(concat(player, unknownVersion), static_cast<uint32_t>(tall.size())),
         "of a version this program does not know"},
        {"a row count past the data", withTrailer(concat(player, rowsPastTheData), static_cast<uint32_t>(tall.size())),
         "length is not that of its fields and cells"},
        {"an extension cut short", withTrailer(concat(player, cutShort), static_cast<uint32_t>(cutShort.size())),
         "ends before its header or its length says"},
        {"no extension where it says", withTrailer(player, 100), "start with the extension's signature \"TSEX\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        common::CarriedExtension carried;
        std::string error;
        EXPECT_FALSE(common::findCarriedExtension(test.file, carried, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
    }
}

}  // namespace
