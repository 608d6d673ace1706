#pragma once

// A song score as the generator reads it (its text: score_parser.h): the
// header's values, the instruments, and the notes the form plays, flattened
// into one list.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/cmf_header.h"

namespace build_tools {

// The FM music driver's clock rate the songs are written for (the common CMF
// rate).
constexpr uint16_t kCmfClockTicksPerSecond = 96;
// Voices the driver gives melodic channels: rhythm mode takes three of the
// nine for its five percussion voices.
constexpr size_t kMelodicVoices = 9;
constexpr size_t kRhythmModeMelodicVoices = 6;
// Zero-based MIDI channels 11-15 are the bass drum, snare, tom, cymbal and
// hi-hat in rhythm mode.
constexpr uint8_t kFirstDrumChannel = 11;
constexpr size_t kMidiChannels = 16;
// Program numbers are 7 bits.
constexpr size_t kMaxInstruments = 128;
constexpr size_t kCmfHeaderBytes = formats::cmf::kHeaderSizeVersion11;
constexpr size_t kCmfInstrumentBytes = formats::cmf::kInstrumentRecordSize;

enum class RhythmMode : uint8_t { Off, On };
enum class Waveform : uint8_t { Sine = 0, HalfSine = 1, AbsSine = 2, QuarterSine = 3 };
enum class Connection : uint8_t { FrequencyModulation = 0, Additive = 1 };

struct OperatorSettings {
    uint8_t multiplier = 0;  // 0-15
    bool tremolo = false;
    bool vibrato = false;
    bool sustaining = false;
    bool keyScaleRate = false;
    uint8_t keyScaleLevel = 0;  // The register's two bits: 0 none, 1 3 dB, 2 1.5 dB, 3 6 dB.
    uint8_t totalLevel = 0;     // 0-63
    uint8_t attackRate = 0;     // 0-15
    uint8_t decayRate = 0;      // 0-15
    uint8_t sustainLevel = 0;   // 0-15
    uint8_t releaseRate = 0;    // 0-15
    Waveform waveform = Waveform::Sine;
};

struct Instrument {
    std::string name;
    OperatorSettings modulator;
    OperatorSettings carrier;
    uint8_t feedback = 0;  // 0-7
    Connection connection = Connection::FrequencyModulation;
};

// One note as the song plays it, with the score line it was written on.
struct ScoreNote {
    uint32_t startTick = 0;
    uint32_t endTick = 0;  // Where its note off falls; after startTick.
    uint8_t channel = 0;   // Zero-based MIDI channel.
    uint8_t key = 0;       // MIDI key.
    uint8_t velocity = 0;  // 1-127
    size_t line = 0;
};

struct Score {
    std::string title;
    std::string composer;
    std::string remarks;  // Empty when the score has none.
    uint16_t tempoBpm = 0;
    uint16_t ticksPerQuarter = 0;
    uint16_t beatsPerBar = 0;
    uint16_t beatNote = 0;  // 4 for a quarter-note beat.
    RhythmMode rhythmMode = RhythmMode::Off;
    std::vector<Instrument> instruments;
    // The program of each channel some track plays notes on.
    std::array<std::optional<uint8_t>, kMidiChannels> channelPrograms{};
    std::vector<ScoreNote> notes;  // By start tick, then channel, then key.
    uint32_t lengthTicks = 0;      // The whole form; no note ends after it.
};

}  // namespace build_tools
