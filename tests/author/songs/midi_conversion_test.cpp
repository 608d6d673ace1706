// The MIDI-to-CMF conversion as bytes: the music block it writes, what it
// leaves out, the clock rate it chooses, the drum groups and the channel
// folding of rhythm mode.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "author/songs/midi_to_cmf.h"
#include "author/songs/opl_bank.h"
#include "support/midi_test_files.h"

namespace {

using midi_test::midiFile;
using midi_test::Track;

// Cuts the music out of a CMF file: bytes 8 and 9 of the header hold its offset, low byte first,
// and it runs to the end of the file. The result starts with the wait before the first event.
std::vector<uint8_t> musicBlock(const std::vector<uint8_t>& cmf) {
    const auto offset = static_cast<std::size_t>(cmf[8] | cmf[9] << 8);
    return {cmf.begin() + static_cast<std::ptrdiff_t>(offset), cmf.end()};
}

// A bank of plain patches, so keys go out unchanged.
author::OplBank plainBank() {
    author::OplBank bank;
    // Stamps each patch's first byte with its own program number, so a test can tell from a record
    // in the output which program it came from.
    for (std::size_t i = 0; i < bank.melodic.size(); ++i) {
        bank.melodic[i].record[0] = static_cast<uint8_t>(i);
    }
    return bank;
}

struct EncodingCase {
    const char* name;
    std::vector<uint8_t> midi;
    std::vector<uint8_t> music;  // expected music block at 48 ticks a second
};

TEST(MidiConversion, WritesCompactEventsAndLeavesOutWhatTheDriverIgnores) {
    // Each expected block is a wait and an event in turn. In the first case 480 MIDI ticks are a
    // quarter note, half a second at the default 120 a minute, so 24 ticks at 48 Hz; the key-off
    // goes out as velocity 0 under the running 0x90, which saves its status byte. The second
    // case's waits of 100, 100, 100 and 180 add up to the same 480, so time on events left out
    // must be carried to the next one kept.
    const std::vector<EncodingCase> cases = {
        {"one note, half a second",
         midiFile(0, 480, {Track().at(0, {0x90, 60, 100}).at(480, {0x80, 60, 64}).end()}),
         {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, 24, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"controllers, pitch bend, pressure, SysEx and text left out",
         midiFile(0, 480,
                  {Track()
                       .at(0, {0xB0, 0x67, 1})
                       .at(0, {0xF0, 0x03, 0x7E, 0x09, 0xF7})
                       .at(0, {0xFF, 0x01, 0x02, 'h', 'i'})
                       .at(0, {0x90, 60, 100})
                       .at(100, {0xE0, 0x00, 0x40})
                       .at(100, {0xD0, 0x20})
                       .at(100, {0xA0, 60, 0x20})
                       .at(180, {0x90, 60, 0})
                       .end()}),
         {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100, 24, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"two channels: a tick's events channel by channel, the one whose status runs on first; trailing rest kept",
         midiFile(1, 96,
                  {Track().at(0, {0xC0, 5}).at(0, {0x90, 50, 90}).at(48, {50, 0}).end(96),
                   Track().at(0, {0xC3, 7}).at(0, {0x93, 70, 80}).at(48, {0x83, 70, 0}).end()}),
         {0x00, 0xC0, 0x00, 0x00, 0x90, 50, 90, 0x00, 0xC3, 0x01, 0x00, 0x93, 70, 80, 12, 70, 0,
          0x00, 0x90, 50, 0, 24, 0xFF, 0x2F, 0x00}},
    };
    for (const EncodingCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        author::MidiConversion conversion;
        std::string error;
        ASSERT_TRUE(author::convertMidiToCmf(testCase.midi, plainBank(), {}, conversion, error)) << error;
        EXPECT_EQ(conversion.ticksPerSecond, 48);
        // The whole block is compared, so an extra status byte or an event in another order fails
        // even if it would sound the same.
        EXPECT_EQ(musicBlock(conversion.cmf), testCase.music);
    }
}

TEST(MidiConversion, ProgramsBecomeRecordsInOrderOfUse) {
    // Program 9, then 3, then 9 again: two records, 9's first.
    const auto midi = midiFile(0, 96,
                               {Track()
                                    .at(0, {0xC0, 9})
                                    .at(0, {0x90, 60, 100})
                                    .at(24, {0x90, 60, 0})
                                    .at(0, {0xC0, 3})
                                    .at(0, {0x90, 62, 100})
                                    .at(24, {0x90, 62, 0})
                                    .at(0, {0xC0, 9})
                                    .at(0, {0x90, 64, 100})
                                    .at(24, {0x90, 64, 0})
                                    .end()});
    author::MidiConversion conversion;
    std::string error;
    ASSERT_TRUE(author::convertMidiToCmf(midi, plainBank(), {}, conversion, error)) << error;
    const std::vector<uint8_t>& cmf = conversion.cmf;
    // Byte 36 of the header holds the number of instrument records. It must be 2 before the
    // records are read below.
    ASSERT_EQ(cmf[36], 2);
    // Bytes 6 and 7 of the header give the offset of the records, low byte first; each record
    // takes 16 bytes, so the second starts 16 further on.
    const auto records = static_cast<std::size_t>(cmf[6] | cmf[7] << 8);
    EXPECT_EQ(cmf[records], 9);       // record 0: program 9's first byte
    EXPECT_EQ(cmf[records + 16], 3);  // record 1: program 3's
    const std::vector<uint8_t> programs = [&] {
        std::vector<uint8_t> found;
        const std::vector<uint8_t> music = musicBlock(cmf);
        // Looks for the status byte without parsing the events. That works because keys,
        // velocities and record numbers are below 0x80 and the waits here are short, so no other
        // byte is 0xC0.
        for (std::size_t i = 0; i + 1 < music.size(); ++i) {
            if (music[i] == 0xC0) found.push_back(music[i + 1]);
        }
        return found;
    }();
    // The numbers sent are places in the record table, not MIDI programs; the return to program 9
    // uses record 0 again and adds no third record.
    EXPECT_EQ(programs, (std::vector<uint8_t>{0, 1, 0}));
}

TEST(MidiConversion, ChoosesTheLowestClockThatKeepsEventsWithinAMillisecond) {
    struct ClockCase {
        const char* name;
        uint32_t ticksPerQuarter;
        uint32_t spacingTicks;
        uint16_t expectedRate;  // 0: just the lowest one that meets the millisecond
    };
    // In the first case 240 ticks of 480 a quarter are 0.25 s, or 12 ticks at 48 Hz, and half of
    // that is 6, so every event falls exactly on a tick. The other spacings don't divide evenly,
    // so their rate is not fixed here but tested against the lower ones.
    const std::vector<ClockCase> cases = {
        {"eighths at 120 a minute fit 48 Hz", 480, 240, 48},
        {"a 7 ms grid needs a finer clock", 1000, 7, 0},
        {"odd spacing of 0.15 s", 96, 29, 0},
    };
    for (const ClockCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Track track;
        for (int i = 0; i < 20; ++i) {
            // Taking the second half as the remainder keeps the spacing exact when it is odd: 29
            // ticks become a rest of 14 and a note of 15. The first note has no rest before it.
            track.at(i == 0 ? 0 : testCase.spacingTicks / 2, {0x90, 60, 100}).at(testCase.spacingTicks - testCase.spacingTicks / 2, {0x90, 60, 0});
        }
        const auto midi = midiFile(0, static_cast<uint16_t>(testCase.ticksPerQuarter), {track.end()});
        author::MidiConversion conversion;
        std::string error;
        ASSERT_TRUE(author::convertMidiToCmf(midi, plainBank(), {}, conversion, error)) << error;
        EXPECT_LE(conversion.worstErrorUs, 1000u);
        if (testCase.expectedRate != 0) {
            EXPECT_EQ(conversion.ticksPerSecond, testCase.expectedRate);
        }
        // Proves that the rate chosen is the lowest: every candidate below it is forced in turn
        // and must miss the millisecond. Leaving the loop at the first rate not below it relies on
        // the candidates being in rising order.
        for (const uint16_t lower : author::kCandidateClockRates) {
            if (lower >= conversion.ticksPerSecond) break;
            author::MidiConversion coarser;
            author::MidiConversionOptions atLower;
            // A rate set by the caller is used even where its timing error is over the limit,
            // which is why the conversion below must succeed and only its error is judged.
            atLower.ticksPerSecond = lower;
            ASSERT_TRUE(author::convertMidiToCmf(midi, plainBank(), atLower, coarser, error)) << error;
            EXPECT_GT(coarser.worstErrorUs, 1000u) << lower << " Hz would have done";
        }
        // Bytes 12 and 13 of the header hold the clock rate, low byte first; it must agree with
        // the rate reported, or the song would play at the wrong speed.
        EXPECT_EQ(conversion.cmf[12] | conversion.cmf[13] << 8, conversion.ticksPerSecond);
    }
}

TEST(MidiConversion, GroupsGeneralMidiDrumNotes) {
    using author::Drum;
    struct DrumCase {
        uint8_t note;
        Drum drum;
    };
    // Besides the notes in the usual drum range, the two ends 0 and 127 are tried, since every
    // note must land in some group.
    const std::vector<DrumCase> cases = {
        {35, Drum::BassDrum}, {36, Drum::BassDrum}, {37, Drum::Snare},  {38, Drum::Snare},  {39, Drum::Snare},
        {40, Drum::Snare},    {41, Drum::Tom},      {42, Drum::HiHat},  {43, Drum::Tom},    {44, Drum::HiHat},
        {45, Drum::Tom},      {46, Drum::HiHat},    {47, Drum::Tom},    {48, Drum::Tom},    {49, Drum::Cymbal},
        {50, Drum::Tom},      {51, Drum::Cymbal},   {52, Drum::Cymbal}, {53, Drum::Cymbal}, {55, Drum::Cymbal},
        {57, Drum::Cymbal},   {59, Drum::Cymbal},   {0, Drum::BassDrum}, {127, Drum::Cymbal},
    };
    for (const DrumCase& testCase : cases) {
        // The note is widened to int for the message because a uint8_t would print as a character.
        EXPECT_EQ(author::drumForNote(testCase.note), testCase.drum) << "note " << int{testCase.note};
    }
}

TEST(MidiConversion, FoldsMelodicChannelsIntoTheElevenRhythmModeLeaves) {
    // Every MIDI channel plays one note, channel 10 a drum.
    Track track;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // Channels count from 0 here, so 9 is MIDI channel 10, and note 38 is one that the table
        // above groups as a snare.
        track.at(10, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(channel == 9 ? 38 : 60), 100});
    }
    const auto midi = midiFile(0, 96, {track.end(96)});
    author::MidiConversion conversion;
    std::string error;
    ASSERT_TRUE(author::convertMidiToCmf(midi, plainBank(), {}, conversion, error)) << error;
    // Of channels 0 to 15, the five from 11 to 15 lie outside the 0 to 10 left for melody.
    EXPECT_EQ(conversion.warnings.size(), 5u);
    const std::vector<uint8_t> music = musicBlock(conversion.cmf);
    std::vector<int> noteChannels;
    for (std::size_t i = 0; i + 2 < music.size(); ++i) {
        // Velocity 100 picks out the notes as they are struck; a key-off written as velocity 0 has
        // the same kind of status and must not be counted.
        if ((music[i] & 0xF0) == 0x90 && music[i + 2] == 100) noteChannels.push_back(music[i] & 0x0F);
    }
    // All 16 notes must still be there: folding moves a note to another channel but may not drop
    // it.
    ASSERT_EQ(noteChannels.size(), 16u);
    EXPECT_EQ(std::count(noteChannels.begin(), noteChannels.end(), 12), 1);  // the snare's channel
    for (const int channel : noteChannels) {
        // Channels 11 and 13 to 15 must stay free of these notes, as rhythm mode keeps 11 to 15
        // for its drums and only the snare is struck.
        EXPECT_TRUE(channel <= 10 || channel == 12) << channel;
    }
    // Rhythm mode goes on first.
    EXPECT_EQ(std::vector<uint8_t>(music.begin(), music.begin() + 4), (std::vector<uint8_t>{0x00, 0xB0, 0x67, 0x01}));
}

TEST(MidiConversion, TheBuiltInBankIsFreedoomsGenmidi) {
    const author::OplBank bank = author::defaultOplBank();
    // Acoustic Grand Piano's first voice has a sustaining carrier (the
    // 0x20 bit) in every GENMIDI bank worth the name; a zeroed bank has not.
    const bool anyPatch = std::ranges::any_of(bank.melodic, [](const author::OplPatch& patch) { return patch.record[4] != 0; });
    EXPECT_TRUE(anyPatch);
    // At least one drum patch must carry its own pitch, a flag that melodic patches don't need, so
    // this also shows that the percussion half of the bank was filled.
    EXPECT_TRUE(std::ranges::any_of(bank.percussion, [](const author::OplPatch& patch) { return patch.fixedPitch; }));
}

}  // namespace
