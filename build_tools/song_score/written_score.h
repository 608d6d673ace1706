#pragma once

// A score as it is written, before its form is flattened into notes: the
// tracks, each section's parts (the notes and chords of each, ties joined,
// placed within the section), and the form that plays the sections. The
// parser (score_parser.h) fills it; score_flattening.h turns it into the
// song's notes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "build_tools/song_score/score.h"

namespace build_tools {

constexpr uint8_t kMaxMidiValue = 127;
// A song longer than this is a mistake (hours at any tempo), and keeping
// ticks far below 2^32 keeps their arithmetic free of overflow.
constexpr uint32_t kMaxSongTicks = 1U << 24;

struct Track {
    std::string name;
    uint8_t channel = 0;  // Zero-based.
    uint8_t program = 0;
    uint8_t velocity = 0;
    uint8_t accentVelocity = kMaxMidiValue;
    uint32_t gatePercent = 100;
    std::optional<uint8_t> key;
    bool isDrum = false;
    size_t line = 0;
};

// One note or chord of a part, with ties joined: where it starts in the
// section and how long it is written.
struct PartEvent {
    uint32_t startTick = 0;
    uint32_t durationTicks = 0;
    std::vector<uint8_t> keys;
    uint8_t velocity = 0;
    size_t line = 0;
};

struct Repeat {
    size_t firstEvent = 0;
    uint32_t startTick = 0;
    size_t line = 0;
};

struct Part {
    size_t track = 0;
    size_t firstLine = 0;
    size_t lastLine = 0;
    std::vector<PartEvent> events;
    uint32_t positionTicks = 0;
    uint32_t lastBarLineTicks = 0;
    std::optional<uint32_t> durationTicks;
    uint8_t velocity = 0;
    std::optional<Repeat> repeat;
    bool tiePending = false;
    size_t tieLine = 0;
};

struct Section {
    std::string name;
    size_t line = 0;
    std::vector<Part> parts;
    uint32_t lengthTicks = 0;
};

struct FormEntry {
    size_t section = 0;
    int transpose = 0;
    size_t line = 0;
};

struct WrittenScore {
    std::vector<Track> tracks;
    std::vector<Section> sections;
    std::vector<FormEntry> form;
};

// The ticks of one bar in the score's meter.
inline uint32_t barTicks(const Score& score) {
    return score.beatsPerBar * 4U * score.ticksPerQuarter / score.beatNote;
}

}  // namespace build_tools
