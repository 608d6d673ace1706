/*
 * Checks the reader of the extension that holds a screen taller than the standard one: what it
 * accepts, what it reports, and which Check value a damaged extension earns. The support helpers
 * build valid bytes, a test changes a few of them, and check passes the result to readTallScreen.
 * The tests share one layout: signature first, version at 4, length at 6, fields size at 10,
 * fields from 12. The length counts from byte 10, so a whole extension is 10 bytes longer than its
 * length says.
 */
#include "formats/block_extension.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/tall_screens.h"

namespace {

namespace extension = formats::extension;
using testing_support::tallScreenExtension;

// Passes the vector's size twice, as the bytes at hand and as the extension's whole size, so the
// reader sees a complete extension. A test where the two differ calls readTallScreen itself.
extension::Check check(const std::vector<uint8_t>& bytes, extension::TallScreen& screen) {
    const auto size = static_cast<uint32_t>(bytes.size());
    return extension::readTallScreen(bytes.data(), size, size, screen);
}

// The first `size` bytes. (A copy rather than resize(): GCC 12 at -O2 takes
// the shrinking resize for a fill past the vector, a false warning.)
void cutTo(std::vector<uint8_t>& bytes, std::size_t size) {
    // The size must not pass bytes.size(), as the end of the range is computed without a check.
    bytes = std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(BlockExtension, ReadsTheTallScreenItDescribes) {
    extension::TallScreen screen;
    ASSERT_EQ(check(tallScreenExtension(140, 11), screen), extension::Check::Valid);
    EXPECT_EQ(screen.rows, 140);
    EXPECT_EQ(screen.selfScroll, 11);
    // The cells follow the version 1 fields, which take bytes 12 to 15; 140 rows of 160 bytes make
    // 22400.
    EXPECT_EQ(screen.cellsAt, 16u);
    EXPECT_EQ(screen.cellsSize, 140u * 160u);
}

TEST(BlockExtension, AnExtensionMayCarryItsOptionsAlone) {
    // Cut down to header and fields, the extension needs its length and row count changed to
    // match: 10 + 6 = 16 bytes in all, and zero rows. The old length would give Truncated, the old
    // row count LengthMismatch.
    std::vector<uint8_t> bytes = tallScreenExtension(26);
    cutTo(bytes, 16);
    bytes[6] = 6;  // the length: the fields alone
    bytes[7] = 0;
    bytes[12] = 0;  // no rows
    bytes[13] = 0;
    bytes[15] = formats::extension::kLoopSong;
    extension::TallScreen screen;
    ASSERT_EQ(check(bytes, screen), extension::Check::Valid);
    EXPECT_FALSE(extension::hasTallScreen(screen));
    EXPECT_TRUE(extension::loopsSong(screen));
    EXPECT_EQ(screen.cellsSize, 0u);
}

// The upper bound is inclusive, so the maximum itself must still read.
TEST(BlockExtension, TheLargestRowCountReads) {
    extension::TallScreen screen;
    EXPECT_EQ(check(tallScreenExtension(extension::kMaximumRows), screen), extension::Check::Valid);
    EXPECT_EQ(screen.rows, extension::kMaximumRows);
}

// Each case changes a valid extension of 30 rows the way a damaged or
// forged file would.
struct LyingExtension {
    std::string name;
    // Edits the valid bytes in place and may shorten or lengthen them.
    std::function<void(std::vector<uint8_t>&)> change;
    // An edit can break more than one rule, so this also fixes which check answers first.
    extension::Check expected;
};

// Low byte first: 4806, or 0x12C6, is stored as C6 12. Two bytes must exist from the given place
// on, since the indexing is unchecked.
void setWord16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void setWord32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

TEST(BlockExtension, RefusesEveryFieldThatLies) {
    // The fields size (2 bytes), the fields (4) and 30 rows of 160 give 4806, in an extension of
    // 4816 bytes. A length one higher needs 4817 and so counts as truncated.
    const uint32_t validLength = 6 + 30 * 160;
    // 25 rows also disagree with the length, yet must give TooFewRows; zero rows are allowed in
    // themselves, so with cells it is the length that fails. 31 rows would need a length of 6 + 31
    // * 160 = 4966. The largest length tests the bounds sum: 10 + 0xFFFFFFFF wraps to 9 in 32 bits
    // and would seem to fit.
    const std::vector<LyingExtension> cases = {
        {"no bytes", [](auto& b) { b.clear(); }, extension::Check::Absent},
        {"cut inside the header", [](auto& b) { cutTo(b, 7); }, extension::Check::Truncated},
        {"cut inside the fields", [](auto& b) { cutTo(b, 13); }, extension::Check::Truncated},
        {"cut inside the cells", [](auto& b) { cutTo(b, b.size() - 1); }, extension::Check::Truncated},
        {"another signature", [](auto& b) { b[3] = 'Y'; }, extension::Check::BadSignature},
        {"version 0", [](auto& b) { setWord16(b, 4, 0); }, extension::Check::UnknownVersion},
        {"a later version", [](auto& b) { setWord16(b, 4, 3); }, extension::Check::UnknownVersion},
        {"version 2 with version 1's fields", [](auto& b) { setWord16(b, 4, 2); }, extension::Check::BadFieldsSize},
        {"a length past the file", [=](auto& b) { setWord32(b, 6, validLength + 1); }, extension::Check::Truncated},
        {"the largest length", [](auto& b) { setWord32(b, 6, 0xFFFFFFFF); }, extension::Check::Truncated},
        {"a length short of the fields", [](auto& b) { setWord32(b, 6, 3); }, extension::Check::Truncated},
        {"fields of another size", [](auto& b) { setWord16(b, 10, 6); }, extension::Check::BadFieldsSize},
        {"25 rows", [](auto& b) { setWord16(b, 12, 25); }, extension::Check::TooFewRows},
        {"no rows, yet cells", [](auto& b) { setWord16(b, 12, 0); }, extension::Check::LengthMismatch},
        {"a row count past the data", [](auto& b) { setWord16(b, 12, 31); }, extension::Check::LengthMismatch},
        {"a row count short of the data", [](auto& b) { setWord16(b, 12, 29); }, extension::Check::LengthMismatch},
        {"a byte past the length", [](auto& b) { b.push_back(0); }, extension::Check::TrailingBytes},
        {"a flag it does not know", [](auto& b) { b[15] = 0x02; }, extension::Check::UnknownFlags},
    };
    for (const LyingExtension& lying : cases) {
        // Built anew for each case, since the edits are made in place and would otherwise add up.
        std::vector<uint8_t> bytes = tallScreenExtension(30);
        lying.change(bytes);
        extension::TallScreen screen;
        EXPECT_EQ(check(bytes, screen), lying.expected) << lying.name;
        // Catches a reader that stores the rows before its last check has passed, as with the
        // trailing byte, where the 30 rows themselves are sound.
        EXPECT_EQ(screen.rows, 0) << lying.name << ": a refused extension describes nothing";
    }
}

// Version 2 keeps the earlier fields in place and adds a font height at 16, 48 bytes of palette at
// 17 and a record size at 65. The font, the cells and the record follow from 67.
TEST(BlockExtension, VersionTwoSaysHowTheArtIsShown) {
    using testing_support::artDisplayExtension;
    struct Case {
        uint16_t rows;
        uint8_t flags;
        uint8_t fontHeight;
    };
    // Rows, flags and font height vary independently. Heights 1 and 32 are the ends of the range
    // for a font, 0 means none, and 26 is the fewest rows a tall screen may have.
    const Case cases[] = {
        {0, extension::kIceColours, 0},
        {0, extension::kOwnPalette, 0},
        {30, extension::kEightDotCells | extension::kLoopSong, 8},
        {60, extension::kIceColours | extension::kOwnPalette | extension::kEightDotCells, 14},
        {0, 0, 1},
        {26, 0, 32},
    };
    for (const Case& c : cases) {
        extension::TallScreen screen;
        ASSERT_EQ(check(artDisplayExtension(c.rows, c.flags, c.fontHeight), screen), extension::Check::Valid)
            << "rows " << c.rows << " flags " << int{c.flags} << " font " << int{c.fontHeight};
        EXPECT_EQ(screen.version, 2);
        EXPECT_EQ(screen.rows, c.rows);
        EXPECT_EQ(extension::iceColours(screen), (c.flags & extension::kIceColours) != 0);
        EXPECT_EQ(extension::hasOwnPalette(screen), (c.flags & extension::kOwnPalette) != 0);
        EXPECT_EQ(extension::eightDotCells(screen), (c.flags & extension::kEightDotCells) != 0);
        EXPECT_EQ(extension::loopsSong(screen), (c.flags & extension::kLoopSong) != 0);
        EXPECT_EQ(screen.fontHeight, c.fontHeight);
        // The palette keeps its place even without its flag, so the font starts at 67 in each
        // case. With height 0 the cells start there too; with height 14 the font takes 14 * 256 =
        // 3584 bytes and the cells start at 3651.
        EXPECT_EQ(screen.paletteAt, 17u);
        EXPECT_EQ(screen.fontAt, 67u);
        EXPECT_EQ(screen.fontSize, c.fontHeight * 256u);
        EXPECT_EQ(screen.cellsAt, 67u + c.fontHeight * 256u);
        EXPECT_EQ(screen.recordSize, 0u);
        EXPECT_EQ(screen.cellsSize, c.rows * 160u);
    }
}

TEST(BlockExtension, TheArtsRecordComesLast) {
    const std::vector<uint8_t> record = {0x1A, 'S', 'A', 'U', 'C', 'E', '0', '0'};
    extension::TallScreen screen;
    const std::vector<uint8_t> bytes = testing_support::artDisplayExtension(30, extension::kIceColours, 8, record);
    ASSERT_EQ(check(bytes, screen), extension::Check::Valid);
    EXPECT_EQ(screen.recordSize, record.size());
    // With 30 rows and a font of 8 lines, the cells start at 67 + 2048 = 2115, the record at 2115
    // + 4800 = 6915, and its 8 bytes end at 6923.
    EXPECT_EQ(screen.recordAt, screen.cellsAt + screen.cellsSize);
    EXPECT_EQ(screen.recordAt + screen.recordSize, bytes.size());
}

TEST(BlockExtension, AVersionOneExtensionShowsTheArtAsTheStandardBlock) {
    extension::TallScreen screen;
    ASSERT_EQ(check(tallScreenExtension(30), screen), extension::Check::Valid);
    EXPECT_EQ(screen.version, 1);
    EXPECT_FALSE(extension::iceColours(screen) || extension::hasOwnPalette(screen) ||
                 extension::eightDotCells(screen) || extension::hasOwnFont(screen));
    // The counts agree with the whole rows that fit in 400 lines: 400 / 8 = 50, and 400 / 14 = 28
    // with some lines left over.
    EXPECT_EQ(extension::displayRowsFor(screen.fontHeight), 25);
    EXPECT_EQ(extension::displayRowsFor(8), 50);
    EXPECT_EQ(extension::displayRowsFor(14), 28);
}

TEST(BlockExtension, RefusesEveryVersionTwoFieldThatLies) {
    using testing_support::artDisplayExtension;
    // Height 9 claims 256 font bytes that were not written, so the length no longer adds up.
    // Colours left behind when their flag is cleared are refused, not ignored. A record size of 1
    // fails against the length, but 16455 must fail on its own limit first.
    const std::vector<LyingExtension> cases = {
        {"a font of 33 lines", [](auto& b) { b[16] = 33; }, extension::Check::BadFontHeight},
        {"a font height past the font's bytes", [](auto& b) { b[16] = 9; }, extension::Check::LengthMismatch},
        {"a colour component of 64", [](auto& b) { b[17 + 5] = 64; }, extension::Check::BadPalette},
        {"colours without the palette flag", [](auto& b) { b[15] = static_cast<uint8_t>(b[15] & ~extension::kOwnPalette); },
         extension::Check::BadPalette},
        {"a flag version 2 does not know", [](auto& b) { b[15] |= 0x10; }, extension::Check::UnknownFlags},
        {"version 1's fields size", [](auto& b) { setWord16(b, 10, 4); }, extension::Check::BadFieldsSize},
        {"cut inside the palette", [](auto& b) { cutTo(b, 40); }, extension::Check::Truncated},
        {"cut inside the font", [](auto& b) { cutTo(b, 67 + 100); }, extension::Check::Truncated},
        {"a record past the data", [](auto& b) { setWord16(b, 65, 1); }, extension::Check::LengthMismatch},
        {"a record larger than SAUCE's", [](auto& b) { setWord16(b, 65, 16455); }, extension::Check::BadRecordSize},
    };
    for (const LyingExtension& lying : cases) {
        std::vector<uint8_t> bytes = artDisplayExtension(30, extension::kOwnPalette | extension::kIceColours, 8);
        lying.change(bytes);
        extension::TallScreen screen;
        EXPECT_EQ(check(bytes, screen), lying.expected) << lying.name;
        EXPECT_EQ(screen.rows, 0) << lying.name << ": a refused extension describes nothing";
    }
}

TEST(BlockExtension, ReadsOnlyTheBytesAtHand) {
    // The player reads the header into a buffer of its own: 16 bytes of an
    // extension of any size.
    const std::vector<uint8_t> bytes = tallScreenExtension(40);
    extension::TallScreen screen;
    // Here 16 bytes are at hand out of 16 + 40 * 160 = 6416. The length is judged against the
    // whole size, so absent cells are no truncation, but 12 bytes do not even hold the fields.
    EXPECT_EQ(extension::readTallScreen(bytes.data(), 16, static_cast<uint32_t>(bytes.size()), screen),
              extension::Check::Valid);
    EXPECT_EQ(extension::readTallScreen(bytes.data(), 12, static_cast<uint32_t>(bytes.size()), screen),
              extension::Check::Truncated);
}

TEST(BlockExtension, TrailersGiveTheSizeOnlyWhenTheFileHoldsIt) {
    // A trailer is 12 bytes: the extension's size, low byte first, then an eight-letter signature.
    // The file must hold both, so size 16 needs at least 28 bytes.
    std::vector<uint8_t> trailer = {0x10, 0x00, 0x00, 0x00, 'T', 'S', 'E', 'X', 'T', 'A', 'I', 'L'};
    EXPECT_EQ(extension::readTrailer(trailer.data(), 100), 16u);
    EXPECT_EQ(extension::readTrailer(trailer.data(), 12 + 16), 16u);
    EXPECT_EQ(extension::readTrailer(trailer.data(), 12 + 15), 0u) << "a size past the file's start";
    // Eleven bytes cannot hold a trailer. Like the other refusals this gives 0, not an error code.
    EXPECT_EQ(extension::readTrailer(trailer.data(), 11), 0u);
    trailer[11] = 'X';
    EXPECT_EQ(extension::readTrailer(trailer.data(), 100), 0u) << "no signature";
}

}  // namespace
