// Reading a person's song for a presentation: the header of real CMF songs,
// their lengths from their events, hand-made event streams that each expose
// one way of misreading an event, and songs the block must refuse.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "author/songs/song_check.h"
#include "core/block/block.h"
#include "support/file_contents.h"
#include "support/fixtures.h"

namespace {

using author::SongInfo;
using Bytes = std::vector<uint8_t>;
using testing_support::readBytes;

// One of the genuine driver's songs; where they are not beside the checkout,
// zeros of the same size stand in so that the cases built on them can still
// be made (each of those tests starts by skipping itself).
Bytes driverFixture(const std::string& name, std::size_t size) {
    // The size matters even when only zeros come back: the case tables below write at fixed
    // offsets, up to byte 37, with no bounds check. An empty vector would be written past its end
    // while the cases are still being built, before any test has had the chance to skip.
    return testing_support::haveDriverFixtures() ? readBytes(testing_support::driverFixture(name).string())
                                                 : Bytes(size, 0);
}

// Stores the low byte first: 5853 is 0x16DD, so `at` gets DD and `at + 1` gets 16. Nothing here
// checks the range, so the caller must pass bytes that reach at least to `at + 1`.
void putWord(Bytes& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Takes the bytes by value, so the change goes to a copy. One song can then be the base of many
// cases in a table without any case seeing another's change.
Bytes withWord(Bytes bytes, std::size_t at, uint16_t value) {
    putWord(bytes, at, value);
    return bytes;
}

// The first part is taken by value and grown, so the caller's own bytes stay as they were unless
// the caller assigns the result back.
Bytes concatenated(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A version 1.1 header of 40 bytes, 96 ticks a second, no instruments, the
// music block right after the header.
constexpr uint16_t kHandMadeMusicOffset = 40;
// Both block offsets are 40 because the instrument count at byte 36 stays zero, which leaves the
// instrument block empty. The string offsets at bytes 14, 16 and 18 stay zero too, which reads as
// no string; tests that want a string set them afterwards. The 96 at byte 12 is the divisor the
// length checks below use.
Bytes handMadeSong(const Bytes& music) {
    Bytes bytes(kHandMadeMusicOffset, 0);
    std::memcpy(bytes.data(), "CTMF", 4);
    putWord(bytes, 4, 0x0101);
    putWord(bytes, 6, kHandMadeMusicOffset);
    putWord(bytes, 8, kHandMadeMusicOffset);
    putWord(bytes, 10, 48);
    putWord(bytes, 12, 96);
    return concatenated(bytes, music);
}

// A case's name as a test name: its words run together, each capitalised.
std::string testName(const char* text) {
    std::string name;
    // Starts true so that the first letter is capitalised as well, not only those that follow a
    // separator.
    bool wordStarts = true;
    for (const char* c = text; *c != 0; ++c) {
        // std::isalnum and std::toupper take an int that must be in the range of unsigned char. A
        // plain char may be signed, and a byte above 0x7F would then be negative and the call
        // undefined.
        const auto byte = static_cast<unsigned char>(*c);
        if (std::isalnum(byte) == 0) {
            wordStarts = true;
            continue;
        }
        // "two-byte delta" becomes "TwoByteDelta", since the hyphen and the space both end a word
        // and neither is kept. Names that differ only in punctuation would come out the same, and
        // GoogleTest wants each name in a suite to be different.
        name += wordStarts ? static_cast<char>(std::toupper(byte)) : *c;
        wordStarts = false;
    }
    return name;
}

// Serves any case type with a `name` that is a C string. FixtureSong has `file` instead, so its
// suite passes a lambda of its own.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& testCase) {
    return testName(testCase.param.name);
}

// --- The fixture songs ---

// The expected end ticks and note counts were worked out once by a separate
// walk of each file's events (a short script, not this code).
struct FixtureSong {
    const char* file;
    // Counts the whole file, with the one byte after the end of track. It is both the size of the
    // zeros made without fixtures and the check that the right file was read.
    std::size_t fileSize;
    uint16_t musicOffset;
    uint16_t instrumentCount;
    std::array<uint8_t, 16> channelsInUse;
    // The sum of all deltas up to the end of track, in ticks of 1/96 second: 2048 ticks are 21.33
    // seconds.
    uint32_t endTick;
    // Counts note-on events whose velocity is not zero; the hand-made events below show that
    // velocity 0 is no note.
    std::size_t noteCount;
};

// GoogleTest finds this by the argument's namespace and uses it wherever it prints a parameter.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const FixtureSong& song, std::ostream* out) { *out << song.file; }

// In each of the three songs the music starts right after the instruments, 16 bytes a record from
// offset 40: 10 records give 40 + 160 = 200, 12 give 232 and 11 give 216. A new row needs its end
// tick and note count from a source other than the code under test, or the test proves nothing.
const FixtureSong kFixtureSongs[] = {
    {"01.cmf", 5853, 200, 10, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 2048, 732},
    {"15.cmf", 4963, 232, 12, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2464, 607},
    {"VOLTEST.CMF", 1292, 216, 11, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1}, 2616, 128},
};

class FixtureSongTest : public ::testing::TestWithParam<FixtureSong> {
protected:
    void SetUp() override {
        TEXTSHOW_NEEDS_DRIVER_FIXTURES();
        bytes = driverFixture(GetParam().file, GetParam().fileSize);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can index the
        // bytes and compare sizes without checking again.
        ASSERT_EQ(bytes.size(), GetParam().fileSize) << "fixture missing or changed";
    }
    Bytes bytes;
};

TEST_P(FixtureSongTest, HeaderFieldsAreRead) {
    const FixtureSong& song = GetParam();
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.version, 0x0101);
    EXPECT_EQ(info.instrumentOffset, 40);
    EXPECT_EQ(info.musicOffset, song.musicOffset);
    EXPECT_EQ(info.ticksPerQuarter, 48);
    EXPECT_EQ(info.ticksPerSecond, 96);
    EXPECT_EQ(info.instrumentCount, song.instrumentCount);
    EXPECT_EQ(info.basicTempo, 120);
    EXPECT_EQ(info.channelsInUse, song.channelsInUse);
    EXPECT_EQ(info.titleOffset, 0);
    EXPECT_EQ(info.composerOffset, 0);
    EXPECT_EQ(info.remarksOffset, 0);
    EXPECT_EQ(info.title, "");
    EXPECT_EQ(info.composer, "");
    EXPECT_EQ(info.remarks, "");
    // This one is not a header field: the walk over the events sets it when controller 0x67 is
    // given a value other than 0, so this test also depends on the music being read.
    EXPECT_TRUE(info.usesRhythmMode);
}

TEST_P(FixtureSongTest, LengthComesFromTheEvents) {
    const FixtureSong& song = GetParam();
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    // Dividing by 96.0 and not 96 keeps the fraction: 2464 ticks are 25.67 seconds, which a
    // whole-number division would make 25.
    EXPECT_DOUBLE_EQ(info.lengthSeconds, song.endTick / 96.0);
    EXPECT_EQ(info.noteCount, song.noteCount);
    EXPECT_TRUE(info.hasEndOfTrack);
}

// These files carry one byte after their end of track, so the song is one
// byte shorter than the file.
TEST_P(FixtureSongTest, SongEndsRightAfterItsEndOfTrack) {
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    // Has to be a fatal check, because the three lines after it index backwards from songLength.
    // The length counts from the start of the file, header included, to just past the last byte of
    // FF 2F 00.
    ASSERT_EQ(info.songLength, bytes.size() - 1);
    EXPECT_EQ(bytes[info.songLength - 3], 0xFF);
    EXPECT_EQ(bytes[info.songLength - 2], 0x2F);
    EXPECT_EQ(bytes[info.songLength - 1], 0x00);
}

TEST_P(FixtureSongTest, FileCutAfterItsEndOfTrackIsAllSong) {
    SongInfo whole;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, whole, error)) << error;
    // Drops only the byte after the end of track. Reading must give the same result without it,
    // which shows that the walk needs nothing beyond the event's own length byte.
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole.songLength));
    SongInfo info;
    ASSERT_TRUE(author::readSongInfo(cut, info, error)) << error;
    EXPECT_TRUE(info.hasEndOfTrack);
    EXPECT_EQ(info.songLength, cut.size());
    EXPECT_DOUBLE_EQ(info.lengthSeconds, whole.lengthSeconds);
    EXPECT_TRUE(author::checkSongForBlock(cut, error)) << error;
}

// Every prefix: refused while the header, instrument block or first music
// byte is missing; after that read, with no end of track until the whole
// song is there, and refused for a block until then (it would play on into
// whatever follows it).
TEST_P(FixtureSongTest, EveryPrefixIsHandled) {
    const FixtureSong& song = GetParam();
    // One less than the file, for the byte that follows the end of track. Two prefixes therefore
    // hold the whole song: the one of this length and the full file.
    const std::size_t fullLength = song.fileSize - 1;
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        // A view of the first bytes, so thousands of prefixes are tried without copying the song
        // each time. At size 0 it is an empty view, which must be refused like any other short
        // header.
        const std::span<const uint8_t> prefix(bytes.data(), size);
        SongInfo info;
        std::string error;
        const bool read = author::readSongInfo(prefix, info, error);
        // At least one byte of music is needed: with the music at 200, a prefix of 200 bytes is
        // refused and one of 201 is read.
        ASSERT_EQ(read, size > song.musicOffset) << "prefix of " << size << " bytes";
        std::string blockError;
        // The block asks for more than reading does. For the 5853-byte song, prefixes of 201 to
        // 5851 bytes are read but refused for a block, and only 5852 and 5853 bytes are taken.
        ASSERT_EQ(author::checkSongForBlock(prefix, blockError), read && size >= fullLength)
            << "prefix of " << size << " bytes";
        if (read && size < fullLength) {
            ASSERT_NE(blockError.find("with no end of track (FF 2F 00): the last whole event ends at byte"),
                      std::string::npos)
                << blockError;
        }
        // When the header does not read, songExtent cannot find an end and answers with the whole
        // input, so nothing is cut off bytes that it does not understand.
        if (!read) {
            ASSERT_FALSE(error.empty()) << "prefix of " << size << " bytes";
            ASSERT_EQ(author::songExtent(prefix), size);
            continue;
        }
        if (size < fullLength) {
            ASSERT_FALSE(info.hasEndOfTrack) << "prefix of " << size << " bytes";
            ASSERT_EQ(info.songLength, size);
            // A prefix can only leave events out, and an event cut in two adds no ticks, so the
            // length may equal the whole song's but not exceed it.
            ASSERT_LE(info.lengthSeconds, song.endTick / 96.0);
        } else {
            ASSERT_TRUE(info.hasEndOfTrack) << "prefix of " << size << " bytes";
            ASSERT_EQ(info.songLength, fullLength);
        }
        ASSERT_EQ(author::songExtent(prefix), info.songLength);
    }
}

// "01.cmf" becomes "01Cmf" and "VOLTEST.CMF" becomes "VOLTESTCMF", since a dot is not allowed in a
// test name.
INSTANTIATE_TEST_SUITE_P(DriverFixtures, FixtureSongTest, ::testing::ValuesIn(kFixtureSongs),
                         [](const ::testing::TestParamInfo<FixtureSong>& song) { return testName(song.param.file); });

// Bytes changed at random (a fixed sequence) in the header and the events:
// whatever is read stays inside the input.
TEST(SongCheckTest, ChangedBytesStayInsideTheInput) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    const Bytes original = driverFixture("VOLTEST.CMF", 1292);
    ASSERT_FALSE(original.empty());
    // The fixed start makes every run try the same changes, so the round number in a failure
    // message is enough to reproduce it. Adding or removing a call of `next` alters all the rounds
    // after it.
    uint32_t state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps at 32 bits by definition, which is what this generator relies
        // on. With a signed type the overflow would be undefined.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, the lowest one simply
        // alternating between 0 and 1. Dropping eight of them keeps the remainders by 2 and 8
        // below from following a short pattern.
        return state >> 8;
    };
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = original;
        // One to eight changes a round. Positions may repeat, and a new value may equal the old,
        // so a round can change fewer bytes than this.
        const uint32_t changes = 1 + next() % 8;
        for (uint32_t i = 0; i < changes; ++i) {
            // Half the changes land in the header, where every field matters.
            const std::size_t at = next() % 2 == 0 ? next() % 40 : next() % bytes.size();
            bytes[at] = static_cast<uint8_t>(next());
        }
        // Cuts the song to a length from 1 byte to its full size, so damaged bytes and short input
        // are tried together. It comes after the changes, so some of them may be cut away again.
        bytes.resize(1 + next() % bytes.size());
        SongInfo info;
        std::string error;
        if (author::readSongInfo(bytes, info, error)) {
            ASSERT_LE(info.songLength, bytes.size()) << "round " << round;
            ASSERT_LT(info.musicOffset, bytes.size()) << "round " << round;
            // The count is at most 65535, so the product is at most 1,048,560 and the unsigned sum
            // cannot overflow. The equal case is allowed: records may end exactly at the end of
            // the input.
            ASSERT_LE(info.instrumentOffset + info.instrumentCount * 16u, bytes.size()) << "round " << round;
            // Without an end of track the song is taken to run to the end of the input; stopping
            // anywhere else would lose bytes without a reason.
            ASSERT_TRUE(info.hasEndOfTrack || info.songLength == bytes.size()) << "round " << round;
        } else {
            ASSERT_FALSE(error.empty()) << "round " << round;
        }
        ASSERT_LE(author::songExtent(bytes), bytes.size()) << "round " << round;
    }
}

// --- The built-in song ---

TEST(SongCheckTest, BuiltInSongReadsAsItsScoreSays) {
    const Bytes bytes = readBytes(TEXTSHOW_BUILTIN_SONG_CMF);
    ASSERT_FALSE(bytes.empty()) << TEXTSHOW_BUILTIN_SONG_CMF;
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.title, "Sixteen Colours");
    EXPECT_EQ(info.composer, "textshow");
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 96.0);
    EXPECT_EQ(info.ticksPerSecond, 96);
    EXPECT_TRUE(info.usesRhythmMode);
    EXPECT_TRUE(info.hasEndOfTrack);
    // Unlike the three fixture songs, this file ends exactly at its end of track, with no byte
    // after it.
    EXPECT_EQ(info.songLength, bytes.size());
    EXPECT_TRUE(author::checkSongForBlock(bytes, error)) << error;
}

// --- Version 1.0 ---

// In version 1.0 the instrument count is one byte, so the byte after it
// (here 1, which as a word would make the count 266) is not part of it, and
// there is no basic tempo.
// Version 1.0 keeps the count in byte 36, but the player hands the driver
// the word at 36 (CX), so byte 37 counts as well: the driver loads that many
// records, and they must lie inside the file.
TEST(SongCheckTest, Version10CountIsTheWordTheDriverIsGiven) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    Bytes bytes = withWord(driverFixture("01.cmf", 5853), 4, 0x0100);
    ASSERT_EQ(bytes.size(), 5853u);
    // Byte 36 keeps the song's own count of 10, so a 1 here makes the word 0x010A, which is 256 +
    // 10 = 266.
    bytes[37] = 1;
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.version, 0x0100);
    EXPECT_EQ(info.instrumentCount, 266);  // 40 + 266 x 16 = 4296 bytes: inside
    EXPECT_EQ(info.basicTempo, 0);
    // The music offset is still 200, so the events and the length are unchanged, although 266
    // records reach far into the music. The records only have to lie inside the file; overlapping
    // the music is no ground for refusal.
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 2048 / 96.0);
    bytes[37] = 2;  // 522 records would end at byte 8392
    EXPECT_FALSE(author::readSongInfo(bytes, info, error));
    EXPECT_NE(error.find("the instrument count 522 (bytes 36-37 as the driver is given them"), std::string::npos)
        << error;
}

TEST(SongCheckTest, SilentClockGivesNoLength) {
    // The first delta is 0x60, or 96 ticks, which would be one second at the usual clock. With 0
    // ticks a second that cannot be turned into seconds, so the length is 0 and not a division by
    // zero, while the note is still counted.
    Bytes bytes = handMadeSong({0x60, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    putWord(bytes, 12, 0);
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.lengthSeconds, 0.0);
    EXPECT_EQ(info.noteCount, 1u);
}

// --- Events ---

constexpr std::size_t kWholeInput = SIZE_MAX;

struct EventCase {
    const char* name;
    Bytes music;
    // The sum of the deltas of whole events only. The delta before an event that is cut short is
    // left out, since that event does not take place.
    uint32_t ticks;
    std::size_t noteCount;
    bool rhythmMode;
    bool endFound;
    std::size_t musicLength;  // bytes of music up to the end; kWholeInput when none is found
};

void PrintTo(const EventCase& song, std::ostream* out) { *out << song.name; }

class EventWalkTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventWalkTest, EventsAreReadAsTheDriverReadsThem) {
    const EventCase& song = GetParam();
    const Bytes bytes = handMadeSong(song.music);
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_DOUBLE_EQ(info.lengthSeconds, song.ticks / 96.0);
    EXPECT_EQ(info.noteCount, song.noteCount);
    EXPECT_EQ(info.usesRhythmMode, song.rhythmMode);
    EXPECT_EQ(info.hasEndOfTrack, song.endFound);
    // The table counts from the start of the music, but songLength counts from the start of the
    // file: the end of track alone is 4 bytes of music and gives 40 + 4 = 44.
    const std::size_t expectedLength =
        song.musicLength == kWholeInput ? bytes.size() : kHandMadeMusicOffset + song.musicLength;
    EXPECT_EQ(info.songLength, expectedLength);
}

// Each stream is a delta followed by an event, again and again. A delta carries seven bits a byte,
// and a set top bit means another byte follows: 81 00 is 1 x 128 + 0 = 128 ticks. In the case
// where deltas add up, 128 + 128 + 0x40 gives 320. In the stop case FC is the sixth byte, so the
// length is 6 and the note after it is not counted. Velocity 0x80 without its top bit is 0, hence
// no note.
const EventCase kEventCases[] = {
    {"end of track alone", {0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 4},
    {"note on then off a second later",
     {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     96, 1, false, true, 12},
    {"running status, velocity 0 is no note",
     {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x10, 0x3C, 0x00, 0x10, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00},
     48, 2, false, true, 17},
    {"velocity is read without its top bit",
     {0x00, 0x90, 0x3C, 0x80, 0x00, 0xFF, 0x2F, 0x00},
     0, 0, false, true, 8},
    {"two-byte delta", {0x81, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}, 128, 1, false, true, 9},
    {"largest four-byte delta", {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}, 0x0FFFFFFF, 0, false, true, 7},
    {"a fourth delta byte ends the delta whatever its top bit",
     {0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     0x0FFFFFFF, 1, false, true, 11},
    {"deltas add up over many events",
     {0x81, 0x00, 0x90, 0x3C, 0x40, 0x81, 0x00, 0x3C, 0x00, 0x40, 0xFF, 0x2F, 0x00},
     320, 1, false, true, 13},
    {"program change has one data byte",
     {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     0, 1, false, true, 11},
    {"channel pressure has one data byte",
     {0x00, 0xD0, 0x05, 0x10, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     16, 1, false, true, 11},
    {"key pressure and pitch bend have two",
     {0x00, 0xA0, 0x3C, 0x10, 0x00, 0xE0, 0x00, 0x40, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     0, 1, false, true, 16},
    {"controller 0x67 turns rhythm mode on", {0x00, 0xB0, 0x67, 0x01, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, true, true, 8},
    {"controller 0x67 at 0 turns it off", {0x00, 0xB0, 0x67, 0x00, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 8},
    {"another controller is not rhythm mode", {0x00, 0xB5, 0x66, 0x01, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 8},
    {"rhythm mode under running status",
     {0x00, 0xB0, 0x66, 0x01, 0x00, 0x67, 0x01, 0x00, 0xFF, 0x2F, 0x00},
     0, 0, true, true, 11},
    {"system exclusive skipped by its length",
     {0x00, 0xF0, 0x04, 0xFF, 0x2F, 0x00, 0xF7, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     0, 1, false, true, 15},
    {"escape 0xF7 skipped by its length",
     {0x00, 0xF7, 0x02, 0x90, 0x3C, 0x00, 0xFF, 0x2F, 0x00},
     0, 0, false, true, 9},
    {"meta event skipped by its length",
     {0x00, 0xFF, 0x01, 0x03, 0xFC, 0xFF, 0x2F, 0x00, 0xFF, 0x2F, 0x00},
     0, 0, false, true, 11},
    {"end of track with data ends after it",
     {0x00, 0xFF, 0x2F, 0x01, 0x00, 0x00, 0x90, 0x3C, 0x40},
     0, 0, false, true, 5},
    {"stop event ends the song",
     {0x00, 0x90, 0x3C, 0x40, 0x20, 0xFC, 0x00, 0x90, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     32, 1, false, true, 6},
    {"running status survives a system event",
     {0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3E, 0x40, 0x00, 0xFF, 0x2F, 0x00},
     0, 2, false, true, 15},
    {"data byte with no status is skipped", {0x00, 0x3C, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 6},
    {"song position has two data bytes", {0x00, 0xF2, 0x01, 0x02, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 8},
    {"song select has one data byte", {0x00, 0xF3, 0x05, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 7},
    {"clock byte has none", {0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00}, 0, 0, false, true, 6},
    {"note on missing its velocity", {0x00, 0x90, 0x3C}, 0, 0, false, false, kWholeInput},
    {"delta cut short", {0x00, 0x90, 0x3C, 0x40, 0x81}, 0, 1, false, false, kWholeInput},
    {"an event cut short adds no ticks", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C}, 0, 1, false, false, kWholeInput},
    {"system exclusive longer than the file",
     {0x00, 0xF0, 0x7F, 0x00, 0x00, 0xFF, 0x2F, 0x00},
     0, 0, false, false, kWholeInput},
    {"end of track whose length runs past the file", {0x00, 0xFF, 0x2F, 0x05, 0x00}, 0, 0, false, false, kWholeInput},
    {"largest system exclusive length", {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, 0, 0, false, false, kWholeInput},
    {"no end at all", {0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x40}, 16, 1, false, false, kWholeInput},
};

INSTANTIATE_TEST_SUITE_P(HandMade, EventWalkTest, ::testing::ValuesIn(kEventCases), caseName<EventCase>);

// --- Strings ---

struct StringCase {
    const char* name;
    Bytes stored;  // at the end of the file
    std::string expected;
};

void PrintTo(const StringCase& text, std::ostream* out) { *out << text.name; }

class SongStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(SongStringTest, TitleReadsUpToItsNul) {
    Bytes bytes = handMadeSong({0x00, 0xFF, 0x2F, 0x00});
    // Must come before the string is appended: the size is now 44, which is just where the
    // string's first byte will land.
    putWord(bytes, 14, static_cast<uint16_t>(bytes.size()));
    bytes = concatenated(bytes, GetParam().stored);
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.title, GetParam().expected);
}

const StringCase kStringCases[] = {
    {"plain", {'N', 'i', 'g', 'h', 't', 0}, "Night"},
    {"stops at the first NUL", {'O', 'n', 'e', 0, 'T', 'w', 'o', 0}, "One"},
    {"empty", {0}, ""},
    {"no NUL before the end of the file", {'H', 'i'}, "Hi"},
    {"control and high bytes are marked", {'A', '\t', 'B', 0x01, 0xB0, 0x7F, 0}, "A?B???"},
};

INSTANTIATE_TEST_SUITE_P(Strings, SongStringTest, ::testing::ValuesIn(kStringCases), caseName<StringCase>);

TEST(SongCheckTest, EachStringComesFromItsOwnOffset) {
    Bytes bytes = handMadeSong({0x00, 0xFF, 0x2F, 0x00});
    const std::size_t titleAt = bytes.size();
    // Three strings of one letter and a NUL, at 44, 46 and 48. The letters differ, so a field read
    // from another's offset shows up as the wrong letter.
    bytes = concatenated(bytes, {'T', 0, 'C', 0, 'R', 0});
    putWord(bytes, 14, static_cast<uint16_t>(titleAt));
    putWord(bytes, 16, static_cast<uint16_t>(titleAt + 2));
    putWord(bytes, 18, static_cast<uint16_t>(titleAt + 4));
    SongInfo info;
    std::string error;
    ASSERT_TRUE(author::readSongInfo(bytes, info, error)) << error;
    EXPECT_EQ(info.title, "T");
    EXPECT_EQ(info.composer, "C");
    EXPECT_EQ(info.remarks, "R");
    // The strings lie after the end of track and are not part of the song's length: the file is 50
    // bytes, the song 44.
    EXPECT_EQ(info.songLength, kHandMadeMusicOffset + 4u);
}

// --- Songs for the block ---

struct BlockSongCase {
    const char* name;
    Bytes bytes;
    // False means both functions refuse the bytes, and with the same message. True beside a
    // message means the limit belongs to the block alone, as for the 30001-byte song.
    bool readable;            // readSongInfo takes it (only the block refuses it)
    const char* messagePart;  // nullptr: the block takes it too
};

void PrintTo(const BlockSongCase& song, std::ostream* out) { *out << song.name; }

class BlockSongTest : public ::testing::TestWithParam<BlockSongCase> {};

TEST_P(BlockSongTest, BlockTakesOrRefusesWithTheReason) {
    // The case list is built even without the fixtures, but from zeros, which have no signature;
    // the expected messages would then not match.
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    const BlockSongCase& song = GetParam();
    std::string error;
    const bool taken = author::checkSongForBlock(song.bytes, error);
    if (song.messagePart == nullptr) {
        EXPECT_TRUE(taken) << error;
    } else {
        EXPECT_FALSE(taken);
        EXPECT_NE(error.find(song.messagePart), std::string::npos) << "message: " << error;
    }
    SongInfo info;
    // A mark to tell whether a failed read has written anything to the caller's struct.
    info.title = "unchanged";
    std::string readError;
    EXPECT_EQ(author::readSongInfo(song.bytes, info, readError), song.readable) << readError;
    if (!song.readable) {
        EXPECT_EQ(info.title, "unchanged");
        // The block check must pass on the reader's own message for a song that does not read, so
        // a person sees one reason whichever way the song came in.
        EXPECT_EQ(readError, error);
    }
}

// Both cuts and lengthens; added bytes are zeros. Lengthening a song puts them after its end of
// track, so the music stays as it was.
Bytes resized(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

std::vector<BlockSongCase> blockSongCases() {
    const Bytes song = driverFixture("01.cmf", 5853);  // instruments at 40, music at 200
    Bytes wrongSignature = song;
    wrongSignature[3] = 'G';
    // The version goes in first, since the cut leaves only bytes 0 to 35. A version 1.0 header
    // takes 37 bytes, the last being the count at byte 36, so this one is a single byte short.
    const Bytes version10Short = resized(withWord(song, 4, 0x0100), 36);
    // The limits are tried on both sides: 30000 bytes are taken and 30001 refused, and offset 5853
    // is already past the last byte, 5852. A count of 65535 would end at 40 + 1,048,560 =
    // 1,048,600. That sum has to be kept in more than 16 bits, where it would wrap to 24 and seem
    // to fit.
    return {
        {"a fixture song", song, true, nullptr},
        {"a song of exactly 30000 bytes", resized(song, 30000), true, nullptr},
        {"version 1.0", withWord(song, 4, 0x0100), true, nullptr},
        {"empty", {}, false, "not a CMF file: it is empty"},
        {"\"CTMF\" only", {'C', 'T', 'M', 'F'}, false, "the CMF header is cut short: the file is 4 bytes"},
        {"wrong signature", wrongSignature, false, "not a CMF file: no \"CTMF\" signature"},
        {"a MIDI file", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, false, "no \"CTMF\" signature"},
        {"unknown version", withWord(song, 4, 0x0200), false, "CMF version 2.0 (0x0200) is not one"},
        {"header of 20 bytes", resized(song, 20), false,
         "the CMF header is cut short: the file is 20 bytes, and a version 1.1 (0x0101) header takes 40"},
        {"version 1.0 header of 36 bytes", version10Short, false, "header takes 37"},
        {"instrument block past the end", withWord(song, 6, 6000), false,
         "the instrument block offset 6000 is past the end of the 5853-byte file"},
        {"instrument records past the end", withWord(song, 36, 400), false,
         "the instrument count 400 does not fit: 400 records of 16 bytes from offset 40 would end at byte 6440"},
        {"instrument count 65535", withWord(song, 36, 65535), false, "the instrument count 65535 does not fit"},
        {"music block past the end", withWord(song, 8, 6000), false,
         "the music block offset 6000 is past the end of the 5853-byte file"},
        {"music block at the very end", withWord(song, 8, 5853), false, "the music block offset 5853 is past the end"},
        {"title past the end", withWord(song, 14, 60000), false, "the title offset 60000 is past the end"},
        {"composer past the end", withWord(song, 16, 5853), false, "the composer offset 5853 is past the end"},
        {"remarks past the end", withWord(song, 18, 6000), false, "the remarks offset 6000 is past the end"},
        {"a 30001-byte song", resized(song, 30001), true, "the song is 30001 bytes; the music area holds 30000"},
    };
}

INSTANTIATE_TEST_SUITE_P(Songs, BlockSongTest, ::testing::ValuesIn(blockSongCases()), caseName<BlockSongCase>);

// --- A song taken back out of a block ---

struct ExtentCase {
    const char* name;
    Bytes start;     // the music area's first bytes
    // Tried with both 0 and 'M', so that the result cannot depend on what happens to lie behind
    // the song.
    uint8_t filler;  // the rest of the area
    std::size_t expected;
};

void PrintTo(const ExtentCase& area, std::ostream* out) { *out << area.name; }

class SongExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(SongExtentTest, SongIsCutAtItsEnd) {
    TEXTSHOW_NEEDS_DRIVER_FIXTURES();
    Bytes area(core::kMusicAreaSize, GetParam().filler);
    // The start must not be longer than the area, as std::copy does not check its target. An empty
    // start leaves the area all filler.
    std::copy(GetParam().start.begin(), GetParam().start.end(), area.begin());
    EXPECT_EQ(author::songExtent(area), GetParam().expected);
}

std::vector<ExtentCase> extentCases() {
    const Bytes song = driverFixture("01.cmf", 5853);
    const Bytes builtIn = readBytes(TEXTSHOW_BUILTIN_SONG_CMF);
    // 5852 is the 5853-byte file without the byte after its end of track. The last three cases
    // have no end to cut at: no signature, a song whose end was cut off, and a header that is
    // refused. Each must give back the whole area, so that nothing of it is lost.
    return {
        {"a song, then zeros", song, 0x00, 5852},
        {"a song, then other bytes", song, 'M', 5852},
        {"the built-in song", builtIn, 0x00, builtIn.size()},
        {"no song", {}, 'M', core::kMusicAreaSize},
        {"a song cut short before its end", resized(song, 3000), 0x00, core::kMusicAreaSize},
        {"a header that does not read", withWord(song, 36, 65535), 0x00, core::kMusicAreaSize},
    };
}

INSTANTIATE_TEST_SUITE_P(Areas, SongExtentTest, ::testing::ValuesIn(extentCases()), caseName<ExtentCase>);

}  // namespace
