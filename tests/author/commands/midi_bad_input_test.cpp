// MIDI files textshow-author midi2cmf (and build --song) must refuse: each
// with a message that says what is wrong, an input error's exit status and
// no output file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/midi_test_files.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;
using midi_test::appendBigEndian;
using midi_test::chunk;
using midi_test::midiFile;
using midi_test::Track;

// Feeds broken MIDI files to the author program and checks how it refuses them. The helpers
// assemble bytes from a header, chunks and tracks, so a case can contradict itself in one chosen
// place. The fixture writes them to a temporary folder, and the tests run the command and look at
// its exit code, its printed text and whether the output path exists.
const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const fs::path kScreen = fs::path(TEXTSHOW_ART_FIXTURES_DIR) / "endoom.bin";

// The numbers are written as given, whatever chunks follow, which lets a case claim 3 tracks and
// supply one.
std::vector<uint8_t> header(uint16_t format, uint16_t tracks, uint16_t division) {
    std::vector<uint8_t> body;
    appendBigEndian(body, format, 2);
    appendBigEndian(body, tracks, 2);
    appendBigEndian(body, division, 2);
    return chunk("MThd", body);
}

std::vector<uint8_t> join(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Times are deltas: the note ends 96 ticks after it starts, by a note on of velocity 0, which MIDI
// takes as a note off.
std::vector<uint8_t> oneNote() { return Track().at(0, {0x90, 60, 100}).at(96, {0x90, 60, 0}).end().body(); }

// Notes enough that the CMF outgrows the presentation's 30,000 bytes:
// 6,000 notes of about six bytes each.
std::vector<uint8_t> tooManyNotes() {
    Track track;
    // Each note is released before the next starts, so one sounds at a time and the song's length
    // is what makes it too big.
    for (int i = 0; i < 6000; ++i) {
        track.at(5, {0x90, static_cast<uint8_t>(40 + i % 40), 100}).at(5, {0x90, static_cast<uint8_t>(40 + i % 40), 0});
    }
    return midiFile(0, 96, {track.end()});
}

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
};

std::vector<BadCase> badCases() {
    // A track chunk claiming 10 bytes whose note on needs more: the note's
    // last byte lies outside the chunk, in the next chunk's header.
    std::vector<uint8_t> overrun = Track().at(0, {0x90, 60}).body();
    // The first track holds three bytes: delta 0, status 0x90 and note 60. The missing velocity
    // would be read from the next chunk's "M", 77, a valid data byte, so the chunk's own end has
    // to be checked. The header's 2 tracks are both present, so the count is not at fault.
    std::vector<uint8_t> runsPast = join(header(1, 2, 96), chunk("MTrk", overrun));
    runsPast = join(runsPast, chunk("MTrk", oneNote()));
    // In the row with no status, the event begins with 60, below 0x80, and no earlier event leaves
    // a running status to reuse.
    return {
        {"an empty file", {}, "is empty"},
        {"a wrong header", join(std::vector<uint8_t>{'R', 'I', 'F', 'F'}, std::vector<uint8_t>(20, 0)), "MThd"},
        {"a header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, "MThd"},
        {"a track chunk cut short", join(header(0, 1, 96), std::vector<uint8_t>{'M', 'T', 'r', 'k', 0, 0, 0, 40, 0, 0x90}),
         "truncated"},
        {"tracks missing", join(header(1, 3, 96), chunk("MTrk", oneNote())), "ends after 1 of its 3 tracks"},
        {"a track running past its chunk", runsPast, "track 1 runs past the end of its 3-byte chunk"},
        {"10,000 tracks", join(header(1, 10000, 96), chunk("MTrk", oneNote())), "10000 tracks"},
        {"format 2", join(header(2, 1, 96), chunk("MTrk", oneNote())), "format 2"},
        {"no notes", midiFile(0, 96, {Track().at(0, {0xC0, 5}).end(96)}), "no notes"},
        {"a data byte with no status", midiFile(0, 96, {Track().at(0, {60, 100}).end()}), "no status"},
        {"a song that cannot fit", tooManyNotes(), "bytes over the 30,000"},
    };
}

class MidiBadInput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("textshow-midi-bad-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left; the id in the name keeps
        // parallel runs apart.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // An empty vector still creates the file, which the first case needs.
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder_;
};

TEST_F(MidiBadInput, EachIsRefusedWithAClearMessageAndNoOutput) {
    for (const BadCase& testCase : badCases()) {
        SCOPED_TRACE(testCase.name);
        write("bad.mid", testCase.bytes);
        const auto result = testing_support::runCommand(kAuthor + " midi2cmf " + path("bad.mid") + " -o " + path("out.cmf"));
        EXPECT_EQ(result.exitCode, 3) << result.output;
        EXPECT_NE(result.output.find(testCase.message), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(path("bad.mid")), std::string::npos) << result.output;
        // The cases share one folder, so an output left by one also fails those after it.
        EXPECT_FALSE(fs::exists(path("out.cmf")));
    }
}

TEST_F(MidiBadInput, BuildRefusesAMidiSongThatCannotFit) {
    // The same song as the table's last row; here its size must stop the whole build and leave
    // nothing at the output path.
    write("big.mid", tooManyNotes());
    const auto result = testing_support::runCommand(kAuthor + " build --screen " + kScreen.string() + " --song " +
                                                    path("big.mid") + " -o " + path("show"));
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("bytes over the 30,000"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(path("show")));
}

}  // namespace
