#pragma once

// The one reading of a CMF music block: deltas and events, as the FM
// driver's sequencer plays them and as the authoring tool checks a song
// before it goes into a presentation, so that the two never read a song
// differently. Written like the sequencer (no library, heap or exceptions).
//
// Events, as the genuine driver reads them: running status for channel
// messages; a data byte with no status before it is skipped; 0xF0/0xF7 and
// 0xFF skip by their length; FF 2F ends the song and 0xFC stops it; 0xF1 and
// 0xF3 carry one data byte, 0xF2 two; other system bytes none.

#include <stdint.h>

namespace cmf {

// Where the bytes come from: the driver reads a segment that wraps, and
// never runs out; the tool reads a file, which does.
struct ByteSource {
    void* context = nullptr;
    // The next byte; false when there is none.
    bool (*readByte)(void* context, uint8_t& value) = nullptr;
    // Passes over `count` bytes; false when fewer are left.
    bool (*skip)(void* context, uint32_t count) = nullptr;
};

enum class EventKind : uint8_t {
    NoteOff,        // a note on with velocity 0 too
    NoteOn,
    ControlChange,  // `key` is the controller, `value` its value
    ProgramChange,  // `key` is the program
    Ignored,        // pressure, pitch bend, system exclusive, other meta, stray data
    SongEnds        // FF 2F or 0xFC
};

// The CMF controllers the driver acts on (control change numbers).
constexpr uint8_t kMarkerController = 0x66;         // its value becomes the status byte
constexpr uint8_t kRhythmModeController = 0x67;     // nonzero: rhythm mode on
constexpr uint8_t kTransposeUpController = 0x68;    // the channel up, in 1/256 semitones
constexpr uint8_t kTransposeDownController = 0x69;  // the channel down, in 1/256 semitones

struct Event {
    EventKind kind = EventKind::Ignored;
    uint8_t channel = 0;
    uint8_t key = 0;
    uint8_t value = 0;  // velocity or controller value, 7 bits
};

// A variable-length quantity of at most four bytes, as the driver reads it:
// a fourth byte ends the number whatever its top bit.
bool readDelta(ByteSource& source, uint32_t& delta);
// One event after its delta; `runningStatus` carries from event to event
// (0 before the first). False when the bytes ran out inside it.
bool readEvent(ByteSource& source, uint8_t& runningStatus, Event& event);

}  // namespace cmf
