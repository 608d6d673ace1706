// Songs the driver must survive: whatever the music area holds, the
// presentation runs to its end and exits 0, and emulated time goes on.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "core/block/block.h"
#include "support/player_fixture.h"

namespace {

using testing_support::Block;
using testing_support::builtInBlock;

// Each case is a damaged or odd song laid over the music area of an otherwise built-in block. The
// helpers build its bytes as a header, one instrument record and then event data, and the
// parameterised test runs the whole presentation on the result. A case passes when the program
// still ends normally, whatever the song holds.
struct BadSong {
    const char* name;
    std::vector<uint8_t> bytes;  // from the music area's first byte; the rest is filler
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the song's name instead
// of a dump of its bytes.
void PrintTo(const BadSong& song, std::ostream* out) { *out << song.name; }

// Nothing is checked against the data that follows, so a case can pass offsets or a count that
// contradict it. The 16-bit fields are stored low byte first: 0xFFF0 becomes F0 FF at bytes 6 and
// 7.
std::vector<uint8_t> header(uint16_t instruments, uint16_t music, uint16_t count) {
    std::vector<uint8_t> bytes(40, 0);
    std::memcpy(bytes.data(), "CTMF", 4);
    bytes[4] = 1;
    bytes[5] = 1;
    bytes[6] = static_cast<uint8_t>(instruments & 0xFF);
    bytes[7] = static_cast<uint8_t>(instruments >> 8);
    bytes[8] = static_cast<uint8_t>(music & 0xFF);
    bytes[9] = static_cast<uint8_t>(music >> 8);
    bytes[12] = 96;
    bytes[36] = static_cast<uint8_t>(count & 0xFF);
    bytes[37] = static_cast<uint8_t>(count >> 8);
    return bytes;
}

// A 40-byte header gains 16 filler bytes, so the music starts at byte 56. Callers wanting valid
// offsets pass 40 and 56 to header(), and these must change together with the size here.
std::vector<uint8_t> withMusic(std::vector<uint8_t> bytes, std::vector<uint8_t> music) {
    bytes.resize(56, 0x11);  // one instrument record after the header
    bytes.insert(bytes.end(), music.begin(), music.end());
    return bytes;
}

std::vector<uint8_t> repeated(std::vector<uint8_t> pattern, std::size_t times) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < times; ++i) {
        bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    }
    return bytes;
}

class BadSongTest : public testing_support::PlayerTest, public ::testing::WithParamInterface<BadSong> {};

TEST_P(BadSongTest, ThePresentationStillRunsToItsEnd) {
    Block block = builtInBlock();
    const std::vector<uint8_t>& song = GetParam().bytes;
    // The fill must come before the copy, or it would erase the song. It also removes the built-in
    // music, so a song that breaks off early runs into 'M' bytes, not into valid leftover data.
    std::fill(block.begin() + core::kMusicAreaOffset, block.end(), uint8_t{'M'});
    // The copy has no bounds check, so a song must fit between the offset and the block's end. The
    // longest here takes 56 + 8 * 3000 = 24,056 bytes.
    std::copy(song.begin(), song.end(), block.begin() + core::kMusicAreaOffset);
    useBlock(block);
    const pc::RunResult result = runPresentation();
    EXPECT_EQ(result.outcome, pc::RunOutcome::Exited) << result.message;
    EXPECT_EQ(result.exitCode, 0);
    // The count is the same for every song, so the music must not change how many of these calls
    // the presentation makes.
    EXPECT_EQ(recorder.interrupts(0x80).size(), 6u);
}

// The names become test name suffixes, so they must be unique and free of spaces and punctuation.
// In HugeDelta, FF FF FF 7F carries seven bits per byte, a wait of 268,435,455 ticks.
INSTANTIATE_TEST_SUITE_P(
    Songs, BadSongTest,
    ::testing::Values(
        BadSong{"TruncatedHeader", {'C', 'T', 'M', 'F'}},
        BadSong{"OffsetsPastTheArea", withMusic(header(0xFFF0, 0xFF00, 16), {0x00, 0x90, 60, 100})},
        BadSong{"NoInstruments", withMusic(header(40, 56, 0), {0x00, 0xC0, 5, 0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0})},
        BadSong{"InstrumentCount65535", withMusic(header(40, 56, 65535), {0x00, 0xC0, 100, 0x00, 0x90, 60, 100})},
        BadSong{"NoEndOfTrack", withMusic(header(40, 56, 1), repeated({0x08, 0x90, 60, 90, 0x08, 0x90, 60, 0}, 8))},
        BadSong{"RunningStatusGarbage", withMusic(header(40, 56, 1), repeated({0x00, 0x95, 0x01, 0x7F, 0x33, 0x44, 0x00, 0x12}, 200))},
        BadSong{"ZeroDeltasForever", withMusic(header(40, 56, 1), std::vector<uint8_t>(4000, 0x00))},
        BadSong{"NotesWithZeroDeltasForever",
                withMusic(header(40, 56, 1), repeated({0x00, 0x90, 0x40, 0x40, 0x00, 0x90, 0x40, 0x00}, 3000))},
        BadSong{"HugeDelta", withMusic(header(40, 56, 1), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100})},
        BadSong{"SysExLongerThanTheSegment", withMusic(header(40, 56, 1), {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F})},
        BadSong{"RhythmControllersAndDrums",
                withMusic(header(40, 56, 1), repeated({0x00, 0xB0, 0x67, 0x01, 0x00, 0x9B, 36, 127, 0x01, 0xB0, 0x67, 0x00}, 100))}),
    [](const ::testing::TestParamInfo<BadSong>& song) { return std::string(song.param.name); });

}  // namespace
