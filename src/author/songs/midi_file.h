#pragma once

// Reading a Standard MIDI File (format 0 or 1): its tracks merged into one
// list of channel events in time order, each at its time in microseconds
// with the file's tempo map applied. Everything is bounds-checked: a file
// that is truncated, runs a track past its chunk or claims more than the
// limits below is refused with a message saying where it goes wrong.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace author {

// Limits that keep a hostile file from taking unbounded time or memory.
constexpr std::size_t kMaxMidiTracks = 256;
constexpr std::size_t kMaxMidiEvents = 1'000'000;

// A channel message, with running status already resolved.
struct MidiEvent {
    uint64_t timeUs = 0;
    uint8_t status = 0;  // 0x80-0xEF
    uint8_t data1 = 0;
    uint8_t data2 = 0;  // 0 for messages with one data byte
};

struct MidiSong {
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint32_t firstTempoUsPerQuarter = 500'000;  // 120 quarter notes a minute when none is given
    std::vector<MidiEvent> events;              // by time, then track, then order in the track
    uint64_t lengthUs = 0;                      // the latest end of track, or the latest event
    // Where each bar starts, from the time signatures (4/4 until one is
    // given), up to the song's end; empty for SMPTE time, which has no
    // beats, and cut off after kMaxMidiBars.
    std::vector<uint64_t> barStartsUs;
    // The first track name or text event, and the first copyright notice.
    std::string title;
    std::string copyright;
};

constexpr std::size_t kMaxMidiBars = 100'000;

// Fills `song` from the file's bytes; on failure returns false with the
// reason in `error`.
bool readMidiFile(std::span<const uint8_t> bytes, MidiSong& song, std::string& error);

}  // namespace author
