#pragma once

// Reading a person's CMF song before it goes into a presentation: its header,
// where its events end and how long it plays, and whether it fits the block's
// music area. The events are walked the way the music driver reads them, so
// the length and the end found here are the ones playback will meet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace author {

struct SongInfo {
    uint16_t version = 0;  // 0x0100 or 0x0101
    uint16_t instrumentOffset = 0, musicOffset = 0, ticksPerQuarter = 0, ticksPerSecond = 0;
    uint16_t titleOffset = 0, composerOffset = 0, remarksOffset = 0;  // 0: none
    std::array<uint8_t, 16> channelsInUse{};
    uint16_t instrumentCount = 0;
    uint16_t basicTempo = 0;  // 0 in version 1.0, whose header has no such field
    std::string title, composer, remarks;  // printable characters; others read as '?'
    // The deltas of the events read in full, in seconds at ticksPerSecond;
    // 0 when ticksPerSecond is 0.
    double lengthSeconds = 0.0;
    bool usesRhythmMode = false;  // some controller 0x67 turns rhythm mode on
    bool transposes = false;      // some controller 0x68 or 0x69 moves a channel's pitch
    // Bytes from the start to the end of track (or the 0xFC stop event), or
    // the whole input when the events run out first.
    std::size_t songLength = 0;
    bool hasEndOfTrack = false;  // the events end with FF 2F or 0xFC inside the input
    std::size_t lastWholeEvent = 0;  // just past the last event read in full
    std::size_t noteCount = 0;   // note-on events of nonzero velocity
};

// Reads the header and walks the events. Refuses (false, with the reason in
// `error`, `info` untouched) input that is not a CMF song whose header,
// instrument block and music block lie inside it. Events that run past the
// end of the input are not refused: `hasEndOfTrack` is false then.
bool readSongInfo(std::span<const uint8_t> bytes, SongInfo& info, std::string& error);

// Whether the song can go into a presentation block: readable as above, no
// bigger than the block's music area, and ending (FF 2F or 0xFC) inside the
// file, so that nothing after it is ever played.
bool checkSongForBlock(std::span<const uint8_t> bytes, std::string& error);

// What the song asks of the music driver, played through the driver's own
// sequencer: the most OPL writes one tick makes, and how many ticks were cut
// short (their remaining events played late), by the write budget and by
// the most events a tick plays. Zeros for a song that does not pass
// checkSongForBlock's reading.
struct DriverLoad {
    uint16_t busiestTickWrites = 0;
    uint32_t ticksHeldBackByWrites = 0;
    uint32_t ticksHeldBackByEvents = 0;
};
DriverLoad measureDriverLoad(std::span<const uint8_t> bytes);

// How many bytes of a block's music area are its song: the song's own length
// when its header reads and its events end, else the whole area.
std::size_t songExtent(std::span<const uint8_t> musicArea);

}  // namespace author
