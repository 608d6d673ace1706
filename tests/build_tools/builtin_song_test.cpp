// The built-in song: the CMF file the build generates from its score, read
// back here by a decoder of its own, and the make_song tool that makes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build_tools/generator_main.h"
#include "build_tools/song_score/score_cmf.h"
#include "build_tools/song_score/score_parser.h"
#include "common/atomic_file.h"
#include "common/file_reading.h"
#include "core/block/block.h"
#include "formats/block_layout.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// A failed read is recorded with EXPECT_TRUE, which does not stop the caller, so a test that goes
// on to index the bytes has to check their size first.
std::vector<uint8_t> readOrFail(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(common::readFileUpTo(path, build_tools::kMostInputBytes, "an asset", bytes, error)) << error;
    return bytes;
}

// Little-endian: the bytes 01 02 give 0x0201. Nothing is checked here, so the caller must know
// that offset + 1 lies inside the bytes.
uint16_t wordAt(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Stops at the zero byte or at the end of the bytes, so an unterminated string, or an offset past
// the end, gives a short or empty text and not a read outside.
std::string stringAt(std::span<const uint8_t> bytes, size_t offset) {
    std::string text;
    while (offset < bytes.size() && bytes[offset] != 0) {
        text += static_cast<char>(bytes[offset++]);
    }
    return text;
}

// One event of a music block as a player reads it.
struct Event {
    uint32_t tick = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    size_t end = 0;  // Just past the event in the file.

    uint8_t channel() const { return status & 0x0F; }
    // A 0x9n status with velocity 0 is a note off in MIDI: 93 3C 00 releases key 60 on channel
    // index 3, so it must count in isNoteOff() and not here.
    bool isNoteOn() const { return (status & 0xF0) == 0x90 && data2 != 0; }
    bool isNoteOff() const { return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && data2 == 0); }
};

// Reads the music block from `offset` to FF 2F 00, with running status.
// Fails on anything but notes, controllers, program changes and that end.
bool decodeMusic(std::span<const uint8_t> bytes, size_t offset, std::vector<Event>& events, std::string& error) {
    uint32_t tick = 0;
    uint8_t runningStatus = 0;
    size_t position = offset;
    const auto next = [&](uint8_t& value) {
        if (position >= bytes.size()) {
            return false;
        }
        value = bytes[position++];
        return true;
    };
    while (true) {
        uint32_t delta = 0;
        uint8_t byte = 0;
        // A delta is a big-endian number in groups of seven bits, the top bit set on each byte but
        // the last: 81 48 is 1 * 128 + 72 = 200 ticks. A fifth byte is refused, which keeps the
        // value within 28 bits.
        for (int count = 0;; ++count) {
            if (count == 4 || !next(byte)) {
                error = "a bad delta at " + std::to_string(position);
                return false;
            }
            delta = delta << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        // Deltas count from the event before, so the sum is the event's time from the start of the
        // music.
        tick += delta;
        Event event;
        event.tick = tick;
        if (!next(byte)) {
            error = "the block ends without FF 2F";
            return false;
        }
        if (byte & 0x80) {
            event.status = byte;
        } else {
            if (runningStatus == 0) {
                error = "a data byte with no status at " + std::to_string(position - 1);
                return false;
            }
            event.status = runningStatus;
            // Under running status the byte just read is already the event's first data byte, so
            // it is put back for the read of data1 below.
            --position;
        }
        if (event.status == 0xFF) {
            uint8_t type = 0;
            uint8_t length = 0;
            if (!next(type) || !next(length) || type != 0x2F || length != 0) {
                error = "a meta event other than FF 2F 00";
                return false;
            }
            // The end is stored as an event too: its tick gives the song's length and its end
            // shows where the music stops in the file.
            event.data1 = type;
            event.end = position;
            events.push_back(event);
            return true;
        }
        const uint8_t kind = event.status & 0xF0;
        if (kind != 0x80 && kind != 0x90 && kind != 0xB0 && kind != 0xC0) {
            error = "an unexpected status byte " + std::to_string(event.status);
            return false;
        }
        runningStatus = event.status;
        // A program change (0xC0) carries one data byte, so the second is not read for it and
        // data2 stays 0.
        if (!next(event.data1) || (kind != 0xC0 && !next(event.data2))) {
            error = "the block ends inside an event";
            return false;
        }
        event.end = position;
        events.push_back(event);
    }
}

// Reads and decodes the generated file anew for each test. When SetUp succeeds, events_ holds at
// least the closing FF 2F 00, so front() and back() are valid in the tests, and back() is that end
// event.
class BuiltinSong : public testing::Test {
protected:
    void SetUp() override {
        cmf_ = readOrFail(TEXTSHOW_BUILTIN_SONG_CMF);
        // Has to come before the first wordAt(), which does not check its offset. A fatal failure
        // in SetUp also keeps the test body from running.
        ASSERT_GE(cmf_.size(), build_tools::kCmfHeaderBytes);
        std::string error;
        // The word at offset 8 of the header says where the music block starts.
        ASSERT_TRUE(decodeMusic(cmf_, wordAt(cmf_, 8), events_, error)) << error;
    }

    std::vector<uint8_t> cmf_;
    std::vector<Event> events_;
};

// Parses the score again and builds the song in memory; the file must match it byte for byte, so a
// file left over from an older score fails here.
TEST_F(BuiltinSong, IsItsScoreWrittenOut) {
    const std::vector<uint8_t> source = readOrFail(TEXTSHOW_BUILTIN_SONG_SCORE);
    build_tools::Score score;
    std::string error;
    ASSERT_TRUE(
        build_tools::parseScore(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()), score, error))
        << error;
    EXPECT_EQ(build_tools::buildCmf(score), cmf_);
}

TEST_F(BuiltinSong, FitsTheBlocksMusicArea) { EXPECT_LE(cmf_.size(), core::kMusicAreaSize); }

TEST_F(BuiltinSong, HeaderDescribesTheSong) {
    EXPECT_EQ(std::string(cmf_.begin(), cmf_.begin() + 4), "CTMF");
    EXPECT_EQ(wordAt(cmf_, 4), 0x0101);
    EXPECT_EQ(wordAt(cmf_, 12), build_tools::kCmfClockTicksPerSecond);
    // Ticks per quarter and the tempo agree with the clock.
    EXPECT_EQ(wordAt(cmf_, 10) * wordAt(cmf_, 38), 60 * build_tools::kCmfClockTicksPerSecond);
    EXPECT_FALSE(stringAt(cmf_, wordAt(cmf_, 14)).empty());
    EXPECT_EQ(stringAt(cmf_, wordAt(cmf_, 16)), "textshow");
    EXPECT_FALSE(stringAt(cmf_, wordAt(cmf_, 18)).empty());
    // The strings lie before the instruments, which end where the music starts.
    for (const size_t field : {14U, 16U, 18U}) {
        EXPECT_GE(wordAt(cmf_, field), build_tools::kCmfHeaderBytes);
        EXPECT_LT(wordAt(cmf_, field), wordAt(cmf_, 6));
    }
    // Word 6 is where the instruments start and word 36 how many there are. Equality leaves no gap
    // and no overlap before the music at word 8.
    EXPECT_EQ(wordAt(cmf_, 6) + wordAt(cmf_, 36) * build_tools::kCmfInstrumentBytes, wordAt(cmf_, 8));
    // The channel-in-use table names exactly the channels that play notes.
    std::vector<uint8_t> playing(build_tools::kMidiChannels, 0);
    for (const Event& event : events_) {
        if (event.isNoteOn()) {
            playing[event.channel()] = 1;
        }
    }
    // The table is the 16 bytes from offset 20 to 35, one for each channel, and has to hold
    // exactly 1 or 0 to compare equal.
    EXPECT_EQ(std::vector<uint8_t>(cmf_.begin() + 20, cmf_.begin() + 36), playing);
}

TEST_F(BuiltinSong, LastsOneToTwoMinutes) {
    // Measured to the end event and not to the last note, so a rest written before the end counts
    // as part of the song.
    const double seconds = static_cast<double>(events_.back().tick) / build_tools::kCmfClockTicksPerSecond;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 120.0);
}

TEST_F(BuiltinSong, EndsWithEveryNoteReleased) {
    std::map<std::pair<uint8_t, uint8_t>, uint32_t> sounding;  // (channel, key) -> start
    size_t noteOns = 0;
    for (const Event& event : events_) {
        // Keyed by channel and key together, since the same key may sound on two channels at once.
        // Controllers, program changes and the end event also pass through here but match neither
        // branch below.
        const std::pair<uint8_t, uint8_t> channelKey{event.channel(), event.data1};
        if (event.isNoteOn()) {
            ++noteOns;
            // emplace() changes nothing when the pair is already sounding, so its false result
            // marks a second note on without a note off between. The key is turned into an int
            // because a uint8_t would print as a character.
            EXPECT_TRUE(sounding.emplace(channelKey, event.tick).second)
                << "channel " << event.channel() + 1 << " key " << int{event.data1} << " starts again at tick "
                << event.tick << " before its note off";
        } else if (event.isNoteOff()) {
            EXPECT_EQ(sounding.erase(channelKey), 1U) << "a note off with no note on: channel " << event.channel() + 1
                                                      << " key " << int{event.data1} << " at tick " << event.tick;
        }
    }
    EXPECT_GT(noteOns, 500U);
    for (const auto& [channelKey, start] : sounding) {
        ADD_FAILURE() << "channel " << channelKey.first + 1 << " key " << int{channelKey.second} << " from tick "
                      << start << " has no note off";
    }
    // The end of the track is the last thing in the file.
    EXPECT_EQ(events_.back().status, 0xFF);
    EXPECT_EQ(events_.back().end, cmf_.size());
}

TEST_F(BuiltinSong, TurnsRhythmModeOnThenSetsProgramsBeforeAnyNote) {
    // The driver resets every channel's program when rhythm mode changes, so
    // the switch comes first; a drum's instrument is loaded by its program
    // change, so those come before the notes.
    ASSERT_GE(events_.size(), 2U);
    const Event& first = events_.front();
    EXPECT_EQ(first.tick, 0U);
    EXPECT_EQ(first.status, 0xB0);
    EXPECT_EQ(first.data1, 0x67);
    EXPECT_EQ(first.data2, 1);

    std::vector<bool> programmed(build_tools::kMidiChannels, false);
    std::vector<int> drumPrograms;
    // Starts at 1 because event 0 is the switch itself, which the check for another switch would
    // otherwise report.
    for (size_t index = 1; index < events_.size(); ++index) {
        const Event& event = events_[index];
        EXPECT_FALSE(event.status == 0xB0 && event.data1 == 0x67) << "rhythm mode changes again";
        if ((event.status & 0xF0) == 0xC0) {
            EXPECT_EQ(event.tick, 0U);
            // A program number is an index into the instrument records, so it must be below the
            // count in word 36.
            EXPECT_LT(event.data1, wordAt(cmf_, 36));
            programmed[event.channel()] = true;
            if (event.channel() >= build_tools::kFirstDrumChannel) {
                drumPrograms.push_back(event.data1);
            }
        }
        if (event.isNoteOn()) {
            EXPECT_TRUE(programmed[event.channel()])
                << "channel " << event.channel() + 1 << " plays at tick " << event.tick << " before its program change";
        }
    }
    // All five drums play, each with an instrument of its own.
    EXPECT_EQ(drumPrograms.size(), 5U);
    // adjacent_find() sees only neighbours, so equal programs have to be sorted together first: 3,
    // 5, 3 would pass unsorted.
    std::ranges::sort(drumPrograms);
    EXPECT_EQ(std::ranges::adjacent_find(drumPrograms), drumPrograms.end());
}

TEST_F(BuiltinSong, PercussionVoicesOfOneOperatorHaveBothHalvesAlike) {
    // The driver programs the snare, tom, cymbal and hi-hat operators from the
    // modulator's half of the record and scales the carrier's level by
    // velocity, so the two halves must agree.
    std::map<uint8_t, uint8_t> programs;  // channel -> program
    for (const Event& event : events_) {
        if ((event.status & 0xF0) == 0xC0) {
            programs[event.channel()] = event.data1;
        }
    }
    // Starts one past the first drum channel: the bass drum, which comes first, sounds with both
    // operators, so its halves may differ.
    for (uint8_t channel = build_tools::kFirstDrumChannel + 1; channel < build_tools::kMidiChannels; ++channel) {
        // Must precede the lookup below, where operator[] would add a missing channel with program
        // 0 and the wrong record would be compared.
        ASSERT_TRUE(programs.contains(channel)) << "channel " << channel + 1;
        const size_t record = wordAt(cmf_, 6) + programs[channel] * build_tools::kCmfInstrumentBytes;
        // The first ten bytes of a record are five pairs, the modulator's byte and then the
        // carrier's. The bytes after them are not compared.
        for (size_t pair = 0; pair < 10; pair += 2) {
            EXPECT_EQ(cmf_[record + pair], cmf_[record + pair + 1])
                << "channel " << channel + 1 << ", bytes " << pair << " and " << pair + 1;
        }
    }
}

TEST_F(BuiltinSong, NeverAsksForMoreMelodicVoicesThanRhythmModeLeaves) {
    size_t melodicNotes = 0;
    size_t most = 0;
    for (const Event& event : events_) {
        // The mask keeps the top three bits, which are alike in 0x80 and 0x90 only, so note offs
        // and note ons pass while controllers (0xB0), program changes (0xC0) and the end (0xFF)
        // are skipped.
        if (event.channel() >= build_tools::kFirstDrumChannel || (event.status & 0xE0) != 0x80) {
            continue;
        }
        if (event.isNoteOn()) {
            // Events count in file order, so at one tick a note on written before another note's
            // off counts as both sounding together.
            most = std::max(most, ++melodicNotes);
        } else {
            // Relies on each note off having its note on, which EndsWithEveryNoteReleased checks;
            // the count is unsigned and would wrap below zero.
            --melodicNotes;
        }
    }
    EXPECT_LE(most, build_tools::kRhythmModeMelodicVoices);
    EXPECT_GE(most, 4U);  // A melody over chords and a bass.
}

TEST(BuiltinBlock, MusicAreaHoldsTheGeneratedSongThenFiller) {
    if (!TEXTSHOW_BLOCK_HOLDS_GENERATED_SONG) {
        GTEST_SKIP() << "TEXTSHOW_BUILTIN_SONG names another song";
    }
    const std::vector<uint8_t> song = readOrFail(TEXTSHOW_BUILTIN_SONG_CMF);
    // first() and subspan() below need a song no longer than the area, so this has to stop the
    // test.
    ASSERT_LE(song.size(), core::kMusicAreaSize);
    const std::span<const uint8_t> music =
        std::span<const uint8_t>(core::presentationBlock).subspan(core::kMusicAreaOffset, core::kMusicAreaSize);
    EXPECT_TRUE(std::ranges::equal(music.first(song.size()), song));
    // As many filler bytes as there are bytes after the song means that each of them is filler.
    EXPECT_EQ(static_cast<size_t>(std::ranges::count(music.subspan(song.size()), formats::kMusicFiller)),
              core::kMusicAreaSize - song.size());
}

using testing_support::runCommand;

// Keeps a path with spaces as one shell argument. The text must not hold a single quote itself,
// which would end the quoting.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

class MakeSong : public testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests of this fixture that run at the same time do not
        // share files.
        directory_ = fs::path(testing::TempDir()) /
                     (std::string("make_song_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run may have left the directory behind, and its files must not pass for
        // this run's output.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string path(std::string_view name) const { return (directory_ / name).string(); }

    void write(std::string_view name, std::string_view text) const {
        std::string error;
        // ASSERT_TRUE returns from write() only, so after a failed write the test records the
        // failure and still goes on.
        ASSERT_TRUE(common::writeFileAtomically(path(name), text, error)) << error;
    }

    fs::path directory_;
};

// One 4/4 bar of 4 * 48 = 192 ticks, filled by two half notes of 96 ticks each. At tempo 120 four
// quarters last two seconds, the 0:02.0 that the tool must report.
constexpr std::string_view kScore = R"(title Two Notes
composer textshow
tempo 120
ticks-per-quarter 48
meter 4/4
rhythm on
instrument lead feedback=0 connection=fm
  operator mult=1 ksl=0 level=0 attack=15 decay=2 sustain=2 release=5 wave=sine sustaining
track melody channel=1 instrument=lead velocity=100
section a
  melody: | C4 h D4 |
form a
)";

TEST_F(MakeSong, WritesTheScoresCmfAndSaysHowBigAndLongItIs) {
    write("two.score", kScore);
    const auto result =
        runCommand(quoted(MAKE_SONG) + " " + quoted(path("two.score")) + " -o " + quoted(path("two.cmf")));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("make_song: note: "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\"Two Notes\", 99 bytes, 0:02.0 long, 2 notes"), std::string::npos) << result.output;

    build_tools::Score score;
    std::string error;
    ASSERT_TRUE(build_tools::parseScore(kScore, score, error)) << error;
    // Compares the tool's file with the library's own result for the same text, so the command
    // line adds or loses nothing on the way.
    EXPECT_EQ(readOrFail(path("two.cmf")), build_tools::buildCmf(score));
}

TEST_F(MakeSong, RefusesBadRunsAndLeavesEarlierOutputAlone) {
    std::string spoilt(kScore);
    spoilt.replace(spoilt.find("D4 |"), 4, "D4 D4 |");
    write("long_bar.score", spoilt);
    // A wrong command line gives status 2, a score that cannot be read or parsed gives 1. Neither
    // a.score nor b.score exists, so the second row also shows that the arguments are judged
    // before any score is opened.
    const struct {
        std::string_view name;
        std::string arguments;
        int expectedStatus;
        std::string expectedMessage;
    } kCases[] = {
        {"no arguments", "", 2, "usage: make_song SCORE -o SONG.cmf"},
        {"two scores", quoted(path("a.score")) + " " + quoted(path("b.score")) + " -o x", 2,
         "not expected: " + path("b.score")},
        {"a missing score", quoted(path("missing.score")) + " -o " + quoted(path("out.cmf")), 1, "cannot read"},
        {"a bar too long", quoted(path("long_bar.score")) + " -o " + quoted(path("out.cmf")), 1,
         "long_bar.score: line 11: this bar of track 'melody' lasts 288 ticks"},
    };
    for (const auto& testCase : kCases) {
        // Written again for each row, so a row that spoils the file cannot make the next one fail.
        write("out.cmf", "earlier output");
        const auto result = runCommand(quoted(MAKE_SONG) + " " + testCase.arguments);
        EXPECT_EQ(result.exitCode, testCase.expectedStatus) << testCase.name << ": " << result.output;
        EXPECT_NE(result.output.find(testCase.expectedMessage), std::string::npos)
            << testCase.name << ": " << result.output;
        const std::vector<uint8_t> output = readOrFail(path("out.cmf"));
        EXPECT_EQ(std::string(output.begin(), output.end()), "earlier output") << testCase.name;
    }
}

}  // namespace
