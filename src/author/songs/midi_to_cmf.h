#pragma once

// Converting a Standard MIDI File into a CMF song the FM music driver plays.
//
// Time: CMF has one fixed clock, so every event's time (the tempo map
// applied) is rounded to a tick of that clock. The clock rate is the lowest
// of kCandidateClockRates that keeps every event within the allowed error
// (1 ms unless given) of its MIDI time at the rate the driver really runs
// (1,193,180 Hz over a whole timer divisor); with 1 ms or more the last
// candidate always does, as half its tick is under 1 ms.
//
// Size: events are written with running status, note offs as note ons of
// velocity 0, and the events of one tick grouped channel by channel (their
// order within a channel kept), so a chord on one channel shares one status
// byte; a program change goes out only when the channel holds another record.
//
// Events kept: note ons and note offs (written as note on, velocity 0, with
// running status) and program changes, renumbered to instrument records.
// Controllers, pitch bend and pressure are left out: the driver ignores
// them, or (controllers 0x66-0x69) gives them meanings a MIDI file does not.
// SysEx and meta events are dropped; the song ends with FF 2F 00 at the MIDI
// file's end (or where it is cut). The file's first track name or text goes
// into the CMF title, its copyright notice into the remarks.
//
// A song too big for a presentation is refused with the longest length that
// fits: the last bar at which a cut leaves it within the music area.
//
// Instruments: each program that plays a note becomes one record of the
// bank's patch for it; a program change goes out before a note whose channel
// holds another record. Each key is the note at the pitch the bank meant
// under the CMF driver's own mapping (cmfKeyFor: for GENMIDI, DMX's note with
// its base note offset or fixed pitch, plus the octave between the two).
// Percussion patches are keyed the same way.
//
// Drums: MIDI channel 10 turns the driver's rhythm mode on (controller 0x67
// = 1 on channel 1 at the start) and its notes go to the rhythm channels
// 12-16 (bass drum, snare, tom, cymbal, hi-hat) by drumForNote, each with a
// record made from the bank's percussion patch for its note (the patch as
// it is for the two-operator bass drum; its carrier in both halves for the
// one-operator drums, which the driver programs from the first half).
//
// Channels: rhythm mode leaves CMF channels 1-11 melodic. MIDI channels 1-9
// and 11 keep their numbers; MIDI channels 12-16 move to channel 10 or any
// other of 1-11 that no MIDI channel uses, and when none is left they share
// the one with the fewest notes (its program changes then follow whichever
// MIDI channel plays). Without drums every channel keeps its number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "author/songs/midi_file.h"
#include "author/songs/opl_bank.h"

namespace author {

constexpr uint16_t kCandidateClockRates[] = {48,  50,  60,  64,  72,  80,  96,  100, 120, 140, 144,
                                             160, 192, 200, 240, 250, 288, 300, 384, 400, 480, 500};
// What the header's word allows as a clock rate and the timer's 16-bit
// divisor can reach.
constexpr uint16_t kMinClockRate = 19;
constexpr uint16_t kMaxClockRate = 10000;
// Program changes carry seven bits.
constexpr std::size_t kMaxCmfInstruments = 128;

enum class Drum : uint8_t { BassDrum, Snare, Tom, Cymbal, HiHat };

// The rhythm-mode drum that plays a General MIDI drum note: 35-36 bass drum;
// 37-40 snare; 41, 43, 45, 47, 48, 50 toms; 49, 51-53, 55, 57, 59 cymbals;
// 42, 44, 46 hi-hats; the rest by likeness of sound (see the table).
Drum drumForNote(uint8_t note);

// How far an event may move from its MIDI time by default, in microseconds.
constexpr uint32_t kDefaultMaxTimingErrorUs = 1'000;

struct MidiConversionOptions {
    std::optional<uint16_t> ticksPerSecond;  // the clock rate; chosen when not given
    // The largest distance from its MIDI time the chosen clock may put an
    // event at: a larger one lets a coarser clock (fewer delta bytes, more
    // events sharing a tick and its status byte) be chosen.
    uint32_t maxTimingErrorUs = kDefaultMaxTimingErrorUs;
    // Ends the song at the last bar that starts by this time (or at the time
    // itself when the file has no bars before it): every note sounding
    // there is keyed off and the track ends.
    std::optional<uint64_t> cutAtUs;
};

struct MidiConversion {
    std::vector<uint8_t> cmf;
    uint16_t ticksPerSecond = 0;
    uint32_t worstErrorUs = 0;  // the largest distance of an event from its MIDI time
    std::size_t instrumentCount = 0;
    uint64_t lengthUs = 0;               // the song's length as converted (cut, or whole)
    std::vector<std::string> warnings;  // channels folded together, a tolerance not met
};

// The clock rate's real rate in the driver, in hertz.
double realClockRate(uint16_t ticksPerSecond);

bool convertMidiToCmf(std::span<const uint8_t> midiBytes, const OplBank& bank, const MidiConversionOptions& options,
                      MidiConversion& conversion, std::string& error);

// Reads the MIDI file at `path` and converts it with the bank at
// `bankPath` (the built-in bank when empty); errors name the file.
bool convertMidiFile(const std::string& path, const std::string& bankPath, const MidiConversionOptions& options,
                     MidiConversion& conversion, std::string& error);

// The largest MIDI file read: far more than any song of notes holds (a
// long General MIDI piece is tens of kilobytes).
constexpr std::size_t kMostMidiFileBytes = 16u << 20;

// Whether a song path names a MIDI file (.mid or .midi, in any case).
bool isMidiPath(const std::string& path);

}  // namespace author
