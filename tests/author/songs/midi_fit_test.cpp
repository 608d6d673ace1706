// Long MIDI songs made to fit a presentation's 30,000-byte music area: a
// coarser clock within a stated timing error, a tick's events grouped by
// channel, a cut at a bar that leaves nothing sounding, and a refusal that
// names a cut that really fits. Also the bars a file's time signatures give,
// and its title and copyright carried into the CMF strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "author/songs/midi_file.h"
#include "author/songs/midi_to_cmf.h"
#include "author/songs/opl_bank.h"
#include "author/songs/song_check.h"
#include "fmdriver/cmf_events.h"  // the driver's own event reader
#include "support/midi_test_files.h"

namespace {

using midi_test::midiFile;
using midi_test::Track;

constexpr std::size_t kMusicArea = 30'000;

// `chords` chords, a quarter second apart, of six notes struck one
// millisecond after another, alternating between channels 1 and 2, each
// held 200 ms: 1,000 MIDI ticks a quarter note at 120 a minute (0.5 ms a tick).
std::vector<uint8_t> jitteredChords(int chords) {
    std::vector<std::tuple<uint32_t, uint8_t, uint8_t, uint8_t>> events;
    for (int chord = 0; chord < chords; ++chord) {
        for (int k = 0; k < 6; ++k) {
            const auto on = static_cast<uint32_t>(chord * 500 + k * 2);
            const auto status = static_cast<uint8_t>(0x90 | (k % 2));
            const auto note = static_cast<uint8_t>(48 + (chord * 7 + k * 5) % 36);
            events.emplace_back(on, status, note, 100);
            events.emplace_back(on + 400, status, note, 0);
        }
    }
    std::ranges::stable_sort(events, {}, [](const auto& event) { return std::get<0>(event); });
    Track track;
    uint32_t last = 0;
    for (const auto& [tick, status, note, velocity] : events) {
        track.at(tick - last, {status, note, velocity});
        last = tick;
    }
    return midiFile(0, 1000, {track.end()});
}

author::SongInfo infoOf(const std::vector<uint8_t>& cmf) {
    author::SongInfo info;
    std::string error;
    EXPECT_TRUE(author::readSongInfo(cmf, info, error)) << error;
    return info;
}

// A MIDI file 175 s long that converts to just over 30,000 bytes at the
// default 1 ms: at 10 ms its clock is coarse enough for each chord's notes
// to share a tick and, grouped by channel, two status bytes; every note is
// still there.
TEST(MidiFit, ALongSongFitsWithACoarserClockWithinTheTimingErrorGiven) {
    const std::vector<uint8_t> midi = jitteredChords(700);
    const author::OplBank bank = author::defaultOplBank();
    author::MidiConversion exact;
    std::string error;
    EXPECT_FALSE(author::convertMidiToCmf(midi, bank, {}, exact, error));
    EXPECT_NE(error.find("bytes over the 30,000"), std::string::npos) << error;

    author::MidiConversionOptions coarse;
    coarse.maxTimingErrorUs = 10'000;
    author::MidiConversion fitted;
    ASSERT_TRUE(author::convertMidiToCmf(midi, bank, coarse, fitted, error)) << error;
    EXPECT_LE(fitted.cmf.size(), kMusicArea);
    EXPECT_LE(fitted.worstErrorUs, 10'000u);
    EXPECT_LT(fitted.ticksPerSecond, 100);
    const author::SongInfo info = infoOf(fitted.cmf);
    EXPECT_EQ(info.noteCount, 700u * 6);
    EXPECT_NEAR(info.lengthSeconds, 175.0, 0.05);
}

// The events of a converted song, with the notes sounding when it ends.
struct Ending {
    double endSeconds = 0.0;
    std::size_t notesStruck = 0;
    std::size_t stillSounding = 0;
};

Ending endingOf(const std::vector<uint8_t>& cmf) {
    const author::SongInfo info = infoOf(cmf);
    struct Reader {
        const std::vector<uint8_t>* bytes;
        std::size_t at;
    } reader{&cmf, info.musicOffset};
    cmf::ByteSource source;
    source.context = &reader;
    source.readByte = [](void* context, uint8_t& value) {
        auto* self = static_cast<Reader*>(context);
        if (self->at >= self->bytes->size()) {
            return false;
        }
        value = (*self->bytes)[self->at++];
        return true;
    };
    source.skip = [](void* context, uint32_t count) {
        auto* self = static_cast<Reader*>(context);
        self->at += count;
        return self->at <= self->bytes->size();
    };
    Ending ending;
    std::array<std::array<bool, 128>, 16> sounding{};
    uint64_t tick = 0;
    uint8_t running = 0;
    for (;;) {
        uint32_t delta = 0;
        cmf::Event event;
        if (!cmf::readDelta(source, delta) || !cmf::readEvent(source, running, event)) {
            ADD_FAILURE() << "the events run out before the end of track";
            break;
        }
        tick += delta;
        if (event.kind == cmf::EventKind::SongEnds) {
            break;
        }
        if (event.kind == cmf::EventKind::NoteOn || event.kind == cmf::EventKind::NoteOff) {
            const bool on = event.kind == cmf::EventKind::NoteOn;
            sounding[event.channel & 0x0F][event.key & 0x7F] = on;
            ending.notesStruck += on ? 1 : 0;
        }
    }
    for (const auto& channel : sounding) {
        ending.stillSounding += static_cast<std::size_t>(std::ranges::count(channel, true));
    }
    ending.endSeconds = static_cast<double>(tick) / info.ticksPerSecond;
    return ending;
}

// Held notes and drums across the cut: it falls at the last bar starting by
// the time given (bars of 2 s at 4/4 and 120 a minute), and every note and
// drum sounding there is keyed off before the end of track.
TEST(MidiFit, ACutEndsAtTheLastBarWithNothingLeftSounding) {
    // A new note every beat, none of them ever released, and a bass drum
    // struck every beat: at the cut every note struck is still sounding.
    Track melody;
    Track drums;
    for (int beat = 0; beat < 40; ++beat) {
        const uint32_t delta = beat == 0 ? 0 : 480;
        melody.at(delta, {0x90, static_cast<uint8_t>(40 + beat), 90});
        drums.at(delta, {0x99, 36, 100});
    }
    const std::vector<uint8_t> midi =
        midiFile(1, 480, {Track().at(0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}).end(480 * 44), melody.end(480), drums.end(480)});
    author::MidiConversionOptions options;
    options.cutAtUs = 9'300'000;  // inside the fifth bar, which starts at 8 s
    author::MidiConversion conversion;
    std::string error;
    ASSERT_TRUE(author::convertMidiToCmf(midi, author::defaultOplBank(), options, conversion, error)) << error;
    const Ending ending = endingOf(conversion.cmf);
    EXPECT_NEAR(ending.endSeconds, 8.0, 0.011);
    EXPECT_EQ(ending.stillSounding, 0u);
    EXPECT_EQ(ending.notesStruck, 16u * 2) << "the 16 beats before the bar, a note and a drum each";
    EXPECT_EQ(conversion.lengthUs, 8'000'000u);
}

// Too big even at a coarser clock: the refusal names the longest cut that
// fits, and that cut fits while the next bar's does not.
TEST(MidiFit, TheRefusalNamesACutThatFits) {
    const std::vector<uint8_t> midi = jitteredChords(900);
    const author::OplBank bank = author::defaultOplBank();
    author::MidiConversion conversion;
    std::string error;
    ASSERT_FALSE(author::convertMidiToCmf(midi, bank, {}, conversion, error));
    const std::size_t named = error.find("--cut-at ");
    ASSERT_NE(named, std::string::npos) << error;
    const double seconds = std::stod(error.substr(named + 9));

    author::MidiConversionOptions cut;
    cut.cutAtUs = static_cast<uint64_t>(seconds * 1e6 + 0.5);
    ASSERT_TRUE(author::convertMidiToCmf(midi, bank, cut, conversion, error)) << error;
    EXPECT_LE(conversion.cmf.size(), kMusicArea);
    EXPECT_NEAR(static_cast<double>(conversion.lengthUs) / 1e6, seconds, 0.001);

    cut.cutAtUs = *cut.cutAtUs + 2'000'000;  // the next bar
    EXPECT_FALSE(author::convertMidiToCmf(midi, bank, cut, conversion, error));
}

// Bars follow the time signatures: 3/4 at 120 a minute (1.5 s bars), then
// 6/8 from the fourth bar (three eighths twice, 1.5 s too, in 480-tick
// quarters), then 2/4 (1 s bars) from a signature placed in mid-bar, which
// starts a bar where it stands.
TEST(MidiFit, BarsFollowTheTimeSignatures) {
    const std::vector<uint8_t> midi =
        midiFile(0, 480,
                 {Track()
                      .at(0, {0xFF, 0x58, 0x04, 3, 2, 24, 8})
                      .at(0, {0x90, 60, 90})
                      .at(480 * 9, {0xFF, 0x58, 0x04, 6, 3, 24, 8})
                      .at(480 * 4, {0xFF, 0x58, 0x04, 2, 2, 24, 8})
                      .at(480 * 3, {0x90, 60, 0})
                      .end()});
    author::MidiSong song;
    std::string error;
    ASSERT_TRUE(author::readMidiFile(midi, song, error)) << error;
    // The song ends at 8 s, before the bar that would start at 8.5 s.
    const std::vector<uint64_t> expected = {0, 1'500'000, 3'000'000, 4'500'000, 6'000'000, 6'500'000, 7'500'000};
    EXPECT_EQ(song.barStartsUs, expected);
}

// The file's first track name (or text) becomes the CMF title, its
// copyright notice the remarks, each as printable text.
TEST(MidiFit, TitleAndCopyrightAreCarriedIntoTheSongsStrings) {
    const std::vector<uint8_t> midi = midiFile(
        1, 480,
        {Track()
             .at(0, {0xFF, 0x03, 0x0B, 'E', 'n', 'd', ' ', 'o', 'f', ' ', 'd', 'a', 'y', 0x07})
             .at(0, {0xFF, 0x02, 0x0A, '(', 'c', ')', ' ', '1', '9', '9', '4', ' ', 'X'})
             .end(),
         Track().at(0, {0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd'}).at(0, {0x90, 60, 90}).at(480, {0x90, 60, 0}).end()});
    author::MidiConversion conversion;
    std::string error;
    ASSERT_TRUE(author::convertMidiToCmf(midi, author::defaultOplBank(), {}, conversion, error)) << error;
    const author::SongInfo info = infoOf(conversion.cmf);
    EXPECT_EQ(info.title, "End of day?");
    EXPECT_EQ(info.remarks, "(c) 1994 X");
    EXPECT_EQ(info.composer, "");
}

}  // namespace
