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

extension::Check check(const std::vector<uint8_t>& bytes, extension::TallScreen& screen) {
    const auto size = static_cast<uint32_t>(bytes.size());
    return extension::readTallScreen(bytes.data(), size, size, screen);
}

// The first `size` bytes. (A copy rather than resize(): GCC 12 at -O2 takes
// the shrinking resize for a fill past the vector, a false warning.)
void cutTo(std::vector<uint8_t>& bytes, std::size_t size) {
    bytes = std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(BlockExtension, ReadsTheTallScreenItDescribes) {
    extension::TallScreen screen;
    ASSERT_EQ(check(tallScreenExtension(140, 11), screen), extension::Check::Valid);
    EXPECT_EQ(screen.rows, 140);
    EXPECT_EQ(screen.selfScroll, 11);
    EXPECT_EQ(screen.cellsAt, 16u);
    EXPECT_EQ(screen.cellsSize, 140u * 160u);
}

TEST(BlockExtension, AnExtensionMayCarryItsOptionsAlone) {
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

TEST(BlockExtension, TheLargestRowCountReads) {
    extension::TallScreen screen;
    EXPECT_EQ(check(tallScreenExtension(extension::kMaximumRows), screen), extension::Check::Valid);
    EXPECT_EQ(screen.rows, extension::kMaximumRows);
}

// Each case changes a valid extension of 30 rows the way a damaged or
// forged file would.
struct LyingExtension {
    std::string name;
    std::function<void(std::vector<uint8_t>&)> change;
    extension::Check expected;
};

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
    const uint32_t validLength = 6 + 30 * 160;
    const std::vector<LyingExtension> cases = {
        {"no bytes", [](auto& b) { b.clear(); }, extension::Check::Absent},
        {"cut inside the header", [](auto& b) { cutTo(b, 7); }, extension::Check::Truncated},
        {"cut inside the fields", [](auto& b) { cutTo(b, 13); }, extension::Check::Truncated},
        {"cut inside the cells", [](auto& b) { cutTo(b, b.size() - 1); }, extension::Check::Truncated},
        {"another signature", [](auto& b) { b[3] = 'Y'; }, extension::Check::BadSignature},
        {"version 0", [](auto& b) { setWord16(b, 4, 0); }, extension::Check::UnknownVersion},
        {"a later version", [](auto& b) { setWord16(b, 4, 2); }, extension::Check::UnknownVersion},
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
        std::vector<uint8_t> bytes = tallScreenExtension(30);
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
    EXPECT_EQ(extension::readTallScreen(bytes.data(), 16, static_cast<uint32_t>(bytes.size()), screen),
              extension::Check::Valid);
    EXPECT_EQ(extension::readTallScreen(bytes.data(), 12, static_cast<uint32_t>(bytes.size()), screen),
              extension::Check::Truncated);
}

TEST(BlockExtension, TrailersGiveTheSizeOnlyWhenTheFileHoldsIt) {
    std::vector<uint8_t> trailer = {0x10, 0x00, 0x00, 0x00, 'T', 'S', 'E', 'X', 'T', 'A', 'I', 'L'};
    EXPECT_EQ(extension::readTrailer(trailer.data(), 100), 16u);
    EXPECT_EQ(extension::readTrailer(trailer.data(), 12 + 16), 16u);
    EXPECT_EQ(extension::readTrailer(trailer.data(), 12 + 15), 0u) << "a size past the file's start";
    EXPECT_EQ(extension::readTrailer(trailer.data(), 11), 0u);
    trailer[11] = 'X';
    EXPECT_EQ(extension::readTrailer(trailer.data(), 100), 0u) << "no signature";
}

}  // namespace
