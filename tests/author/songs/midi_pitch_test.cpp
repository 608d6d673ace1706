// Converted MIDI notes as the ear gets them: one note of a program, turned
// into a CMF song, played by the resident driver on the emulated OPL chip,
// and its fundamental measured from the sound by autocorrelation. Each must
// sound within a quarter-tone of its General MIDI pitch (note 69 = 440 Hz).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "author/songs/midi_to_cmf.h"
#include "author/songs/opl_bank.h"
#include "support/driver_harness.h"
#include "support/midi_test_files.h"
#include "support/temp_folder.h"

namespace {

using midi_test::midiFile;
using midi_test::Track;

constexpr double kSampleRateHz = 49716.0;

double generalMidiHz(uint8_t note) { return 440.0 * std::exp2((note - 69) / 12.0); }

// One note of `program` for a second, at 120 quarter notes a minute.
std::vector<uint8_t> oneNote(uint8_t program, uint8_t note) {
    return midiFile(0, 480,
                    {Track()
                         .at(0, {0xC0, program})
                         .at(0, {0x90, note, 110})
                         .at(960, {0x80, note, 0})
                         .end(240)});
}

// The mono sound from 80 ms after the first key-on (past the attack) for
// 8,192 samples (165 ms).
std::vector<double> steadyPart(const testing_support::DriverHarness& harness) {
    const auto keyOn = std::ranges::find_if(harness.writes, [](const testing_support::DriverHarness::Write& write) {
        return write.reg >= 0xB0 && write.reg <= 0xB8 && (write.value & 0x20) != 0;
    });
    if (keyOn == harness.writes.end()) {
        return {};
    }
    const auto first = static_cast<std::size_t>(static_cast<double>(keyOn->timeNs) * 1e-9 * kSampleRateHz) +
                       static_cast<std::size_t>(0.08 * kSampleRateHz);
    constexpr std::size_t kWindow = 8192;
    std::vector<double> mono;
    for (std::size_t frame = first; frame < first + kWindow && 2 * frame + 1 < harness.audio.size(); ++frame) {
        mono.push_back(harness.audio[2 * frame] + harness.audio[2 * frame + 1]);
    }
    return mono;
}

// The waveform's period by normalised autocorrelation, searched two octaves
// either side of `nearHz`: the shortest lag whose correlation is within 3% of
// the best (a multiple of the period correlates as well, a part of it less),
// refined between samples by a parabola through its neighbours.
double fundamentalHz(const std::vector<double>& sound, double nearHz) {
    const auto shortest = static_cast<std::size_t>(kSampleRateHz / (nearHz * 4));
    const auto longest = static_cast<std::size_t>(kSampleRateHz / (nearHz / 4));
    const std::size_t span = sound.size() - longest - 1;
    std::vector<double> correlation(longest + 2, 0.0);
    for (std::size_t lag = shortest - 1; lag <= longest + 1; ++lag) {
        double product = 0, energyA = 0, energyB = 0;
        for (std::size_t i = 0; i < span; ++i) {
            product += sound[i] * sound[i + lag];
            energyA += sound[i] * sound[i];
            energyB += sound[i + lag] * sound[i + lag];
        }
        correlation[lag] = energyA > 0 && energyB > 0 ? product / std::sqrt(energyA * energyB) : 0.0;
    }
    const double best = *std::max_element(correlation.begin() + static_cast<std::ptrdiff_t>(shortest),
                                          correlation.begin() + static_cast<std::ptrdiff_t>(longest) + 1);
    for (std::size_t lag = shortest; lag <= longest; ++lag) {
        const bool peak = correlation[lag] >= correlation[lag - 1] && correlation[lag] >= correlation[lag + 1];
        if (peak && correlation[lag] >= 0.97 * best) {
            const double before = correlation[lag - 1], at = correlation[lag], after = correlation[lag + 1];
            const double bend = before - 2 * at + after;
            const double shift = bend != 0 ? 0.5 * (before - after) / bend : 0.0;
            return kSampleRateHz / (static_cast<double>(lag) + shift);
        }
    }
    return 0.0;
}

double measuredHz(const std::vector<uint8_t>& midi, const author::OplBank& bank, uint8_t note) {
    author::MidiConversion conversion;
    std::string error;
    if (!author::convertMidiToCmf(midi, bank, {}, conversion, error)) {
        ADD_FAILURE() << error;
        return 0.0;
    }
    testing_support::DriverHarness harness(testing_support::DriverHarness::Sound::On);
    harness.loadSong(conversion.cmf);
    harness.startSong();
    harness.run(400'000'000);
    const std::vector<double> sound = steadyPart(harness);
    if (sound.size() < 8192) {
        ADD_FAILURE() << "no sound after the key-on: " << harness.audio.size() << " samples, " << harness.writes.size() << " writes, " << sound.size();
        return 0.0;
    }
    return fundamentalHz(sound, generalMidiHz(note));
}

void expectPitch(double heardHz, uint8_t note, const std::string& what) {
    const double cents = 1200.0 * std::log2(heardHz / generalMidiHz(note));
    EXPECT_LT(std::abs(cents), 50.0) << what << ": heard " << heardHz << " Hz for note " << int{note} << " ("
                                     << generalMidiHz(note) << " Hz)";
}

// Programs of the built-in bank with each way it sets an octave: base note
// offset 0 with carrier multiplier 0.5 (the pianos), offset -12 with
// multiplier 1, 2 or 3 over a modulator at the fundamental, and additive
// (two-carrier) patches.
TEST(MidiPitch, BuiltInBankProgramsSoundAtTheirGeneralMidiPitch) {
    struct Case {
        uint8_t program;
        uint8_t note;
        const char* name;
    };
    const Case cases[] = {
        {0, 60, "Acoustic Grand Piano (offset 0, carrier x0.5)"},
        {1, 72, "Bright Acoustic Piano (offset 0, carrier x0.5)"},
        {4, 64, "Electric Piano 1 (offset 0, carrier x0.5)"},
        {16, 60, "Drawbar Organ (offset -12, carrier x1, modulator x4)"},
        {24, 55, "Acoustic Guitar nylon (offset -12, x1 over x1)"},
        {32, 40, "Acoustic Bass (offset -12, x1 over x1)"},
        {38, 36, "Synth Bass 1 (offset -12, additive)"},
        {40, 67, "Violin (offset -12, carrier x1, modulator x2)"},
        {52, 60, "Choir Aahs (offset -12, carrier x1, modulator x3)"},
        {56, 65, "Trumpet (offset -12, x1 over x1)"},
        {57, 53, "Trombone (offset -12, carrier x2 over x1)"},
        {73, 76, "Flute (offset -12, x1 over x1)"},
        {80, 69, "Lead 1 square (offset -12, carrier x3 over x1)"},
        {87, 48, "Lead 8 bass + lead (offset -12, x1 over x1)"},
    };
    const author::OplBank bank = author::defaultOplBank();
    for (const Case& testCase : cases) {
        expectPitch(measuredHz(oneNote(testCase.program, testCase.note), bank, testCase.note), testCase.note,
                    testCase.name);
    }
}

// An IBK bank holds the CMF driver's own instrument records, made for its
// note mapping: a patch at multiplier 1 sounds each note at its pitch.
class MidiPitchIbk : public testing_support::TempFolderTest {
protected:
    MidiPitchIbk() : TempFolderTest("midi_pitch.") {}
};

TEST_F(MidiPitchIbk, IbkInstrumentsSoundAtTheNotesPitch) {
    // Modulator and carrier at multiplier 1, a gentle modulator, the carrier
    // loud and held, feedback 0, FM connection.
    const author::OplRecord sine = {0x21, 0x21, 0x20, 0x00, 0xF1, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> ibk = {'I', 'B', 'K', 0x1A};
    for (int program = 0; program < 128; ++program) {
        ibk.insert(ibk.end(), sine.begin(), sine.end());
    }
    ibk.resize(4 + 128 * 16 + 128 * 9, 0);
    const std::filesystem::path path = folder / "bank.ibk";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(ibk.data()), static_cast<std::streamsize>(ibk.size()));
    author::OplBank bank;
    std::string error;
    ASSERT_TRUE(author::readOplBank(path.string(), bank, error)) << error;
    for (const uint8_t note : std::array<uint8_t, 4>{48, 60, 69, 81}) {
        expectPitch(measuredHz(oneNote(5, note), bank, note), note, "IBK program 5");
    }
}

}  // namespace
