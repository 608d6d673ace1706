// MIDI files converted by textshow-author midi2cmf, built into a
// presentation and played headless: every key-on the OPL chip sees lands
// within one driver tick of its MIDI time, on a voice holding the GENMIDI
// patch its program asked for and at the pitch the patch's bank keys its
// note at, and drums strike the rhythm bits.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "author/songs/midi_to_cmf.h"
#include "support/file_contents.h"
#include "support/midi_test_files.h"
#include "support/run_command.h"
#include "support/vgm_log.h"

namespace {

namespace fs = std::filesystem;
using midi_test::midiFile;
using midi_test::Track;

// Runs small MIDI songs, built in memory, through the author program and judges them from outside,
// by the OPL register writes the built show logs to a VGM file. A case passes through midi2cmf,
// build and the show itself, each step reading a file the one before left in the fixture's folder.
// listen then replays the log over a copy of the chip's registers and gathers key-ons and drum
// hits in log order, which the test pairs by index with the case's expected events. Expected
// patches and frequencies come from the GENMIDI lump, not from the converter. A second test
// compares build's own MIDI conversion with midi2cmf's output.
const std::string kAuthor = TEXTSHOW_AUTHOR_EXECUTABLE;
const fs::path kScreen = fs::path(TEXTSHOW_ART_FIXTURES_DIR) / "endoom.bin";
constexpr double kVgmSampleRateHz = 44100.0;
// The chip's frequency formula counts in this rate, F-number * 49716 / 2^(20 - block), while the
// log's timestamps count in the VGM rate above; the two must not be mixed.
constexpr double kOplSampleRateHz = 49716.0;

using testing_support::readBytes;

// The register bytes a GENMIDI melodic patch's first voice puts on a voice,
// read from the lump itself: modulator/carrier characteristic, modulator
// level, attack/decay, sustain/release, waveform, then feedback/connection.
struct PatchRegisters {
    // Compared position by position, so genmidiPatch and voiceRegisters must fill the ten bytes in
    // the same order. The carrier level is not among them, so a match says nothing about how loud
    // the voice is.
    std::array<uint8_t, 10> bytes{};
    bool operator==(const PatchRegisters&) const = default;
};

PatchRegisters genmidiPatch(uint8_t program) {
    static const std::vector<uint8_t> lump = readBytes(TEXTSHOW_GENMIDI_LUMP);
    // The lump has an 8-byte header, then 36 bytes for each instrument, whose first voice starts 4
    // bytes in: program 19 is read from 8 + 19 * 36 + 4 = 696.
    const uint8_t* voice = lump.data() + 8 + program * 36 + 4;
    PatchRegisters expected;
    // The lump keeps the modulator's key scaling and its level in separate bytes, while the chip
    // takes both in one register, hence the OR of bytes 4 and 5.
    expected.bytes = {voice[0], voice[7], static_cast<uint8_t>(voice[4] | voice[5]), voice[1], voice[8], voice[2],
                      voice[9], voice[3], voice[10], static_cast<uint8_t>(voice[6] & 0x0F)};
    return expected;
}

// The frequency GENMIDI's own engine (DMX) keys a melodic note at: its
// frequency table gives note 0 F-number 344 (0x158) in block 0, each note
// 1/12 octave above it, after the patch's base note offset.
double dmxKeyedHz(uint8_t program, uint8_t note) {
    static const std::vector<uint8_t> lump = readBytes(TEXTSHOW_GENMIDI_LUMP);
    const uint8_t* voice = lump.data() + 8 + program * 36 + 4;
    // The offset is a little-endian signed word, and the cast is what makes it negative: bytes F4
    // FF give 0xFFF4, which is -12 and not 65524.
    const auto offset = static_cast<int16_t>(voice[14] | voice[15] << 8);
    // Note 60 with offset -12 comes to 344 * 49716 / 2^20 * 2^4, about 261 Hz; with offset 0 it is
    // keyed an octave higher, at about 522 Hz. This is the keyed frequency, before the operators'
    // multipliers act on it.
    return 344.0 * kOplSampleRateHz / (1u << 20) * std::exp2((note + offset) / 12.0);
}

// Register offset of the modulator for each of the nine voices. The carrier sits 3 above it, which
// is why the offsets run in threes with gaps: 0x03 to 0x05 are the carriers of voices 0 to 2.
constexpr uint8_t kModulator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

PatchRegisters voiceRegisters(const std::array<uint8_t, 256>& chip, uint8_t voice) {
    const uint8_t m = kModulator[voice];
    PatchRegisters seen;
    // Operator registers are indexed by the modulator offset, but feedback/connection at 0xC0 by
    // the voice number itself. That byte is taken whole, while genmidiPatch keeps only the low
    // four bits, so a match also needs the upper bits clear on the chip.
    seen.bytes = {chip[0x20 + m], chip[0x23 + m], chip[0x40 + m], chip[0x60 + m], chip[0x63 + m],
                  chip[0x80 + m], chip[0x83 + m], chip[0xE0 + m], chip[0xE3 + m], chip[0xC0 + voice]};
    return seen;
}

struct Played {
    double timeSeconds = 0.0;
    uint8_t what = 0;  // a melodic key-on's program, or a drum's rhythm bit
    PatchRegisters registers;
    double keyedHz = 0.0;  // the voice's F-number and block as a frequency
};

struct Heard {
    std::vector<Played> keyOns;
    std::vector<Played> drumHits;
    bool rhythmModeOn = false;
};

// Keeps the last value written to every register, because a key-on write carries neither the patch
// nor the low byte of the F-number; both are taken from what was written earlier. A driver that
// loaded the patch after the key-on would therefore show up as a mismatch.
Heard listen(const testing_support::VgmLog& log) {
    Heard heard;
    std::array<uint8_t, 256> chip{};
    for (const testing_support::VgmWrite& write : log.writes) {
        // The old value must be saved before it is overwritten, since key-ons and drum strikes are
        // recognised by bits going from 0 to 1.
        const uint8_t before = chip[write.reg];
        chip[write.reg] = write.value;
        const double time = static_cast<double>(write.sample) / kVgmSampleRateHz;
        // Only the rising edge of the key-on bit counts. Rewriting 0xB0 to 0xB8 with the bit still
        // set, as a pitch change on a held note would, adds no second note.
        if (write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20) != 0 && (before & 0x20) == 0) {
            const auto voice = static_cast<uint8_t>(write.reg - 0xB0);
            // With 0x58 in 0xA0 and 0x31 in 0xB0, the F-number is 0x158 = 344 and the block 4, so
            // the frequency is 344 * 49716 / 2^16, about 261 Hz.
            const unsigned fNumber = chip[0xA0 + voice] | (chip[0xB0 + voice] & 0x03u) << 8;
            const unsigned block = (chip[0xB0 + voice] >> 2) & 0x07u;
            const double keyedHz = fNumber * kOplSampleRateHz / static_cast<double>(1u << (20 - block));
            // The log does not tell which program was asked for, so that field stays 0 here; the
            // register snapshot is what identifies the patch.
            heard.keyOns.push_back({time, 0, voiceRegisters(chip, voice), keyedHz});
        }
        if (write.reg == 0xBD && (write.value & 0x20) != 0) {
            heard.rhythmModeOn = true;
            // Keeps just the drum bits this write turned on: going from 0x30 to 0x38 strikes the
            // snare (0x08) and not the bass drum again. Striking the same drum twice needs its bit
            // cleared in between.
            const auto struck = static_cast<uint8_t>(write.value & ~before & 0x1F);
            // Drums struck by one write share its time and are listed from the highest bit down,
            // bass drum first. The loop ends when the bit is shifted out to 0.
            for (uint8_t bit = 0x10; bit != 0; bit = static_cast<uint8_t>(bit >> 1)) {
                if ((struck & bit) != 0) {
                    heard.drumHits.push_back({time, bit, {}});
                }
            }
        }
    }
    return heard;
}

// Times are in seconds from the start of the song, and every case has its first event at 0.0,
// which lets the test take the first event heard as the origin.
struct ExpectedEvent {
    double timeSeconds = 0.0;
    uint8_t what = 0;  // program for a melodic note, rhythm bit for a drum
    uint8_t note = 0;  // a melodic note's MIDI note
};

constexpr uint8_t kBassDrumBit = 0x10, kSnareBit = 0x08, kTomBit = 0x04, kCymbalBit = 0x02, kHiHatBit = 0x01;

struct PlaybackCase {
    const char* name;
    std::vector<uint8_t> midi;
    std::vector<ExpectedEvent> notes;  // by time
    std::vector<ExpectedEvent> drums;  // by time
};

std::vector<uint8_t> note(uint8_t status, uint8_t key, uint8_t velocity) { return {status, key, velocity}; }

// Expected times are worked out by hand from ticks and tempo. The numbers passed to at() are ticks
// since the previous event, so in the first case 240 ticks at 480 a quarter and 0.5 s a quarter
// put the second note at 0.25 s. The drums case must stay at index 3, where
// BuildConvertsAMidiSongOnTheWay picks it up.
std::vector<PlaybackCase> playbackCases() {
    std::vector<PlaybackCase> cases;
    // Format 0 at 120 quarter notes a minute (no tempo event), 480 a quarter.
    cases.push_back({"format0",
                     midiFile(0, 480,
                              {Track()
                                   .at(0, {0xC0, 19})
                                   .at(0, note(0x90, 60, 100))
                                   .at(240, note(0x80, 60, 64))
                                   .at(0, note(0x90, 62, 100))
                                   .at(240, note(0x80, 62, 64))
                                   .at(0, note(0x90, 64, 100))
                                   .at(360, note(0x80, 64, 64))
                                   .end(120)}),
                     {{0.0, 19, 60}, {0.25, 19, 62}, {0.5, 19, 64}},
                     {}});
    // Format 1: a tempo track doubling the speed at tick 960 (1 s), and a
    // note track; a quarter lasts 0.5 s, then 0.25 s.
    cases.push_back({"format1 with a tempo change",
                     midiFile(1, 480,
                              {Track().tempo(0, 500'000).tempo(960, 250'000).end(960),
                               Track()
                                   .at(0, {0xC1, 24})
                                   .at(0, note(0x91, 55, 90))
                                   .at(400, note(0x81, 55, 0))
                                   .at(80, note(0x91, 57, 90))
                                   .at(400, note(0x81, 57, 0))
                                   .at(80, note(0x91, 59, 90))
                                   .at(400, note(0x81, 59, 0))
                                   .at(80, note(0x91, 60, 90))
                                   .at(400, note(0x81, 60, 0))
                                   .at(80, note(0x91, 62, 90))
                                   .at(240, note(0x81, 62, 0))
                                   .end()}),
                     {{0.0, 24, 55}, {0.5, 24, 57}, {1.0, 24, 59}, {1.25, 24, 60}, {1.5, 24, 62}},
                     {}});
    // Running status throughout, note offs as velocity 0, a controller and a
    // pitch bend left out; 96 a quarter at 100 a minute (6.25 ms a tick),
    // notes 24 ticks (0.15 s) apart.
    cases.push_back({"running status",
                     midiFile(0, 96,
                              {Track()
                                   .tempo(0, 600'000)
                                   .at(0, {0xC2, 73})
                                   .at(0, {0xB2, 7, 100})
                                   .at(0, note(0x92, 72, 80))
                                   .at(20, {72, 0})
                                   .at(4, {74, 80})
                                   .at(7, {0xE2, 0x00, 0x50})
                                   .at(17, {0x92, 74, 0})
                                   .at(0, {76, 80})
                                   .at(20, {76, 0})
                                   .at(4, {77, 80})
                                   .at(20, {77, 0})
                                   .end(24)}),
                     {{0.0, 73, 72}, {0.15, 73, 74}, {0.3, 73, 76}, {0.45, 73, 77}},
                     {}});
    // Drums on channel 10 beside a bass line: one of each drum group.
    cases.push_back({"drums",
                     midiFile(1, 480,
                              {Track().at(0, {0xC0, 33}).at(0, note(0x90, 40, 100)).at(1920, note(0x80, 40, 0)).end(),
                               Track()
                                   .at(0, note(0x99, 36, 120))
                                   .at(120, note(0x89, 36, 0))
                                   .at(120, note(0x99, 38, 110))
                                   .at(120, note(0x89, 38, 0))
                                   .at(120, note(0x99, 42, 100))
                                   .at(120, note(0x89, 42, 0))
                                   .at(120, note(0x99, 49, 100))
                                   .at(120, note(0x89, 49, 0))
                                   .at(120, note(0x99, 45, 100))
                                   .at(120, note(0x89, 45, 0))
                                   .at(120, note(0x99, 35, 100))
                                   .at(120, note(0x89, 35, 0))
                                   .end()})
                     ,
                     {{0.0, 33, 40}},
                     {{0.0, kBassDrumBit}, {0.25, kSnareBit}, {0.5, kHiHatBit}, {0.75, kCymbalBit}, {1.0, kTomBit},
                      {1.25, kBassDrumBit}}});
    // Program changes in the middle of the song, one channel.
    cases.push_back({"program change mid-song",
                     midiFile(0, 480,
                              {Track()
                                   .at(0, note(0x90, 60, 100))
                                   .at(400, note(0x80, 60, 0))
                                   .at(80, {0xC0, 56})
                                   .at(0, note(0x90, 62, 100))
                                   .at(400, note(0x80, 62, 0))
                                   .at(80, {0xC0, 0})
                                   .at(0, note(0x90, 64, 100))
                                   .at(400, note(0x80, 64, 0))
                                   .end()}),
                     {{0.0, 0, 60}, {0.5, 56, 62}, {1.0, 0, 64}},
                     {}});
    // The last case sends no program change before its first note, so it also expects program 0 as
    // the channel's default.
    return cases;
}

class MidiPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // clearing it first removes what an aborted run with the same id may have left.
        folder_ = fs::temp_directory_path() / ("textshow-midi-playback-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    fs::path folder_;
};

void expectLandsOnTime(const std::vector<Played>& heard, const std::vector<ExpectedEvent>& expected,
                       double tickSeconds, double originSeconds, const char* what) {
    // Too few events fail here, while extra ones after the expected are let through. The ASSERT
    // leaves only this helper, not the calling test, so the caller's own loops must still check
    // both sizes.
    ASSERT_GE(heard.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(what) + " " + std::to_string(i));
        const double late = (heard[i].timeSeconds - originSeconds) - expected[i].timeSeconds;
        // Early counts the same as late. One VGM sample is added to the tick because the log's
        // times are whole samples of 1/44100 s.
        EXPECT_LE(std::abs(late), tickSeconds + 1.0 / kVgmSampleRateHz);
    }
}

TEST_F(MidiPlayback, EachKeyOnLandsOnTimeWithItsInstrument) {
    for (const PlaybackCase& testCase : playbackCases()) {
        SCOPED_TRACE(testCase.name);
        const std::string midi = path("song.mid");
        std::ofstream(midi, std::ios::binary)
            .write(reinterpret_cast<const char*>(testCase.midi.data()), static_cast<std::streamsize>(testCase.midi.size()));
        const auto converted = testing_support::runCommand(kAuthor + " midi2cmf " + midi + " -o " + path("song.cmf"));
        ASSERT_EQ(converted.exitCode, 0) << converted.output;
        const std::vector<uint8_t> cmf = readBytes(path("song.cmf"));
        // Makes sure the header bytes read next exist.
        ASSERT_GE(cmf.size(), 40u);
        // Bytes 12 and 13 of a CMF header hold the driver's tick rate in Hz, low byte first.
        const auto rate = static_cast<unsigned>(cmf[12] | cmf[13] << 8);
        // The integer division is deliberate: the PC timer runs at 1193180 Hz and takes a whole
        // divisor, so the real tick differs slightly from 1 / rate. A rate of 1000 gives a divisor
        // of 1193 and a tick of about 0.99985 ms.
        const double tickSeconds = (1193180 / rate) / 1193180.0;

        const auto built = testing_support::runCommand(kAuthor + " build --screen " + kScreen.string() + " --song " +
                                                       path("song.cmf") + " -o " + path("show"));
        ASSERT_EQ(built.exitCode, 0) << built.output;
        const auto played = testing_support::runCommand(path("show") + " --display none --keys enter@wait+3 --vgm " +
                                                        path("song.vgm"));
        ASSERT_EQ(played.exitCode, 0) << played.output;
        testing_support::VgmLog log;
        std::string error;
        ASSERT_TRUE(testing_support::readVgmLog(path("song.vgm"), log, error)) << error;
        const Heard heard = listen(log);
        ASSERT_FALSE(heard.keyOns.empty());

        // The song's first note sets the origin; every other is measured from it.
        double origin = heard.keyOns.front().timeSeconds;
        if (!testCase.drums.empty()) {
            ASSERT_FALSE(heard.drumHits.empty());
            // In the drums case the first note and the first drum are both due at 0.0, so
            // whichever the chip saw first is time zero for both lists. Sharing one origin also
            // checks the drums against the melody.
            origin = std::min(origin, heard.drumHits.front().timeSeconds);
        }
        expectLandsOnTime(heard.keyOns, testCase.notes, tickSeconds, origin, "key-on");
        for (std::size_t i = 0; i < testCase.notes.size() && i < heard.keyOns.size(); ++i) {
            EXPECT_EQ(heard.keyOns[i].registers, genmidiPatch(testCase.notes[i].what))
                << "key-on " << i << " should carry program " << int{testCase.notes[i].what};
            // Keyed where the bank's engine keys it, within a quarter-tone:
            // the patch then sounds as its bank meant.
            const double cents = 1200.0 * std::log2(heard.keyOns[i].keyedHz /
                                                    dmxKeyedHz(testCase.notes[i].what, testCase.notes[i].note));
            EXPECT_LT(std::abs(cents), 50.0) << "key-on " << i << " keyed at " << heard.keyOns[i].keyedHz << " Hz";
        }
        // Checked both ways: a song without drums must never turn rhythm mode on, and one with
        // drums must.
        EXPECT_EQ(heard.rhythmModeOn, !testCase.drums.empty());
        expectLandsOnTime(heard.drumHits, testCase.drums, tickSeconds, origin, "drum");
        for (std::size_t i = 0; i < testCase.drums.size() && i < heard.drumHits.size(); ++i) {
            EXPECT_EQ(heard.drumHits[i].what, testCase.drums[i].what) << "drum hit " << i;
        }
    }
}

// Gives build the MIDI file directly and expects the same CMF bytes in its block as the separate
// midi2cmf step writes for that file.
TEST_F(MidiPlayback, BuildConvertsAMidiSongOnTheWay) {
    const std::vector<uint8_t> midi = playbackCases()[3].midi;
    std::ofstream(path("drums.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    const auto built = testing_support::runCommand(kAuthor + " build --screen " + kScreen.string() + " --song " +
                                                   path("drums.mid") + " --block-out " + path("block.bin"));
    ASSERT_EQ(built.exitCode, 0) << built.output;
    const auto converted = testing_support::runCommand(kAuthor + " midi2cmf " + path("drums.mid") + " -o " + path("drums.cmf"));
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    const std::vector<uint8_t> block = readBytes(path("block.bin"));
    const std::vector<uint8_t> cmf = readBytes(path("drums.cmf"));
    // The size must be asserted before the comparison, as std::equal is given no end for the
    // block. The song starts at 8101, which leaves 38101 - 8101 = 30000 bytes, so the CMF has to
    // fit in that. Bytes after the song are not compared.
    ASSERT_EQ(block.size(), 38101u);
    EXPECT_TRUE(std::equal(cmf.begin(), cmf.end(), block.begin() + 8101));
}

}  // namespace
