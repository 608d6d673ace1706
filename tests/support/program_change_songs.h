#pragma once

// Songs that reach what a program change does to the voices of its channel:
// which voice the channel's next note takes, and when an instrument is
// loaded again. Each song starts with rhythm mode switched on (six melodic
// voices, every one free and held by no channel) and ends with every note
// off. Each note-on it makes is listed with the voice the driver gives it
// and the record it loads there first, if any. The three instrument records
// sustain and differ in their first byte (0x21 + the record's number), so
// a load names its record by the value written to the modulator's 0x20
// register.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "support/cmf_song.h"

namespace testing_support {

inline std::vector<std::array<uint8_t, 16>> programChangeInstruments() {
    std::vector<std::array<uint8_t, 16>> records(3, kSustainingInstrument);
    for (std::size_t record = 0; record < records.size(); ++record) {
        records[record][0] = static_cast<uint8_t>(0x21 + record);
    }
    return records;
}

struct NoteOnVoice {
    static constexpr int kNoLoad = -1;
    uint32_t tick = 0;
    uint8_t voice = 0;
    int loadedRecord = kNoLoad;  // the record loaded into the voice just before the key-on
    bool operator==(const NoteOnVoice&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const NoteOnVoice& note) {
    out << "tick " << note.tick << ": voice " << int{note.voice};
    if (note.loadedRecord != NoteOnVoice::kNoLoad) {
        out << " loaded with record " << note.loadedRecord;
    }
    return out;
}

struct ProgramChangeSong {
    const char* name;
    std::vector<TimedEvent> events;
    std::vector<NoteOnVoice> noteOns;
};

inline void PrintTo(const ProgramChangeSong& song, std::ostream* out) { *out << song.name; }

namespace program_change_events {
inline TimedEvent rhythmModeOn(uint32_t tick) { return {tick, {0xB0, 0x67, 0x01}}; }
inline TimedEvent on(uint32_t tick, uint8_t channel, uint8_t key) {
    return {tick, {static_cast<uint8_t>(0x90 | channel), key, 100}};
}
inline TimedEvent off(uint32_t tick, uint8_t channel, uint8_t key) {
    return {tick, {static_cast<uint8_t>(0x80 | channel), key, 0}};
}
inline TimedEvent program(uint32_t tick, uint8_t channel, uint8_t number) {
    return {tick, {static_cast<uint8_t>(0xC0 | channel), number}};
}
inline TimedEvent controller(uint32_t tick, uint8_t channel, uint8_t number, uint8_t value) {
    return {tick, {static_cast<uint8_t>(0xB0 | channel), number, value}};
}
// Channels 0-5 strike keys 48, 52, 55, 60, 64 and 67 in the order given:
// the six voices in turn, each loaded with record 0.
inline std::vector<TimedEvent> sixVoicesStruck(const std::array<uint8_t, 6>& channels) {
    std::vector<TimedEvent> events{rhythmModeOn(0)};
    const uint8_t keys[6] = {48, 52, 55, 60, 64, 67};
    for (std::size_t i = 0; i < 6; ++i) {
        events.push_back(on(0, channels[i], keys[i]));
    }
    return events;
}
inline std::vector<NoteOnVoice> sixVoicesLoaded() {
    std::vector<NoteOnVoice> notes;
    for (uint8_t voice = 0; voice < 6; ++voice) {
        notes.push_back({0, voice, 0});
    }
    return notes;
}
template <typename... Lists>
std::vector<TimedEvent> joined(std::vector<TimedEvent> first, const Lists&... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}
}  // namespace program_change_events

inline std::vector<ProgramChangeSong> programChangeSongs() {
    using namespace program_change_events;
    using Notes = std::vector<NoteOnVoice>;
    const auto withSix = [](Notes more) {
        Notes notes = sixVoicesLoaded();
        notes.insert(notes.end(), more.begin(), more.end());
        return notes;
    };
    return {
        // Voices 0 and 1 sound; channel 1 played voice 3 last and channel 2
        // voice 4, both free now; channel 3 has let voice 2 go. Channels 1
        // and 2 each take a transpose controller, a program change and a
        // note: the lowest free voices no channel holds, 2 and 3 (their own
        // were given up too), each loaded with the new program's record.
        // Keeping each channel's own voice would give 3 and 4.
        {"TwoChannelsTakeTheLowestVoicesNoChannelHolds",
         joined(sixVoicesStruck({0, 4, 3, 1, 2, 5}),
                std::vector<TimedEvent>{off(12, 3, 55), off(12, 1, 60), off(12, 2, 64), off(12, 5, 67),
                                        program(24, 3, 1),
                                        controller(36, 1, 0x68, 40), program(36, 1, 1), on(36, 1, 62),
                                        controller(36, 2, 0x69, 40), program(36, 2, 2), on(36, 2, 65),
                                        off(48, 1, 62), off(48, 2, 65),
                                        on(60, 1, 62),  // channel 1 holds voice 2 now, with its record
                                        off(72, 1, 62), off(72, 0, 48), off(72, 4, 52)}),
         withSix({{36, 2, 1}, {36, 3, 2}, {60, 2, NoteOnVoice::kNoLoad}})},
        // Channel 1 holds free voice 1, channel 2 free voice 2; channel 2
        // changes program: the voice it let go, no channel's now, comes
        // before the lower voice 1 that channel 1 still holds (as in the
        // genuine driver's log of 15.cmf at tick 896).
        {"ALetGoVoiceComesBeforeALowerOneAnotherChannelHolds",
         joined(sixVoicesStruck({0, 1, 2, 3, 4, 5}),
                std::vector<TimedEvent>{off(12, 1, 52), off(12, 2, 55), program(24, 2, 1), on(24, 2, 57),
                                        off(36, 2, 57), off(36, 0, 48), off(36, 3, 60), off(36, 4, 64),
                                        off(36, 5, 67)}),
         withSix({{24, 2, 1}})},
        // Channel 0's program goes 2 -> 0 -> 2 with no note between, then to
        // the number it has: each time its next note loads record 2 again,
        // into voice 0, which has record 2 in it already. With no program
        // change, no load.
        {"AProgramChangedAwayAndBackLoadsItsRecordAgain",
         {rhythmModeOn(0), program(0, 0, 2), on(0, 0, 60), off(12, 0, 60),
          program(24, 0, 0), program(24, 0, 2), on(24, 0, 62), off(36, 0, 62),
          program(48, 0, 2), on(48, 0, 64), off(60, 0, 64),
          on(72, 0, 65), off(84, 0, 65)},
         {{0, 0, 2}, {24, 0, 2}, {48, 0, 2}, {72, 0, NoteOnVoice::kNoLoad}}},
        // Every voice is held; channel 6, which holds none, takes the free
        // voice 0 and loads it though it holds the same record: it last
        // played for channel 0 (as in 15.cmf at tick 896, channel 1).
        {"AVoiceAnotherChannelPlayedLastIsLoadedAgain",
         joined(sixVoicesStruck({0, 1, 2, 3, 4, 5}),
                std::vector<TimedEvent>{off(12, 0, 48), on(24, 6, 72), off(36, 6, 72), off(36, 1, 52),
                                        off(36, 2, 55), off(36, 3, 60), off(36, 4, 64), off(36, 5, 67)}),
         withSix({{24, 0, 0}})},
        // Channel 0's program goes 0 -> 1 -> 0 while its voice 1 sounds;
        // once free, that voice is still channel 0's with record 0 in it,
        // and channel 0's next note takes it without a load, before voice
        // 0, which channel 1 has let go. No log of the genuine driver has a
        // program change while its channel sounds: this is our reading.
        {"AVoiceSoundingThroughAProgramChangeStaysItsChannels",
         joined(sixVoicesStruck({1, 0, 2, 3, 4, 5}),
                std::vector<TimedEvent>{program(12, 0, 1), program(12, 0, 0), off(24, 0, 52), off(24, 1, 48),
                                        program(36, 1, 0), on(48, 0, 62), off(60, 0, 62), off(60, 2, 55),
                                        off(60, 3, 60), off(60, 4, 64), off(60, 5, 67)}),
         withSix({{48, 1, NoteOnVoice::kNoLoad}})},
    };
}

// One song of all of them, one after another (each starts with rhythm mode
// switched on, which frees every voice; the channels' programs carry over).
inline std::vector<uint8_t> programChangesSong() {
    std::vector<TimedEvent> all;
    uint32_t start = 0;
    for (const ProgramChangeSong& song : programChangeSongs()) {
        for (TimedEvent event : song.events) {
            event.tick += start;
            all.push_back(event);
        }
        start = all.back().tick + 24;
    }
    return cmfSong(musicOf(all), programChangeInstruments());
}

}  // namespace testing_support
