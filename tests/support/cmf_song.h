#pragma once

// Small CMF songs made by the tests: a version 1.1 header of 40 bytes, the
// 16-byte instrument records from 40 on, the music block after them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

// The driver's default instrument: decays while held.
constexpr std::array<uint8_t, 16> kDecayingInstrument = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74,
                                                         0x00, 0x00, 0x08};
// An instrument that sustains while keyed on (EG type set, sustain level 0).
constexpr std::array<uint8_t, 16> kSustainingInstrument = {0x21, 0x21, 0x1F, 0x00, 0xF1, 0xF1, 0x05, 0x05,
                                                           0x00, 0x00, 0x08};

inline std::vector<uint8_t> cmfSong(const std::vector<uint8_t>& music,
                                    const std::vector<std::array<uint8_t, 16>>& instruments,
                                    uint16_t ticksPerSecond = 96) {
    const std::size_t musicOffset = 40 + 16 * instruments.size();
    // Sized whole at once: GCC 12 at -O2 takes an insert at the end for a
    // copy past the vector (a false -Warray-bounds).
    std::vector<uint8_t> song(musicOffset + music.size(), 0);
    std::memcpy(song.data(), "CTMF", 4);
    song[4] = 0x01;
    song[5] = 0x01;
    song[6] = 40;
    song[8] = static_cast<uint8_t>(musicOffset & 0xFF);
    song[9] = static_cast<uint8_t>(musicOffset >> 8);
    song[12] = static_cast<uint8_t>(ticksPerSecond & 0xFF);
    song[13] = static_cast<uint8_t>(ticksPerSecond >> 8);
    song[36] = static_cast<uint8_t>(instruments.size() & 0xFF);
    song[37] = static_cast<uint8_t>(instruments.size() >> 8);
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        std::memcpy(song.data() + 40 + 16 * i, instruments[i].data(), instruments[i].size());
    }
    std::copy(music.begin(), music.end(), song.begin() + static_cast<std::ptrdiff_t>(musicOffset));
    return song;
}

inline std::vector<uint8_t> oneInstrumentSong(const std::vector<uint8_t>& music, uint16_t ticksPerSecond = 96,
                                              const std::array<uint8_t, 16>& instrument = kDecayingInstrument) {
    return cmfSong(music, {instrument}, ticksPerSecond);
}

// An event at a tick of the song: its status byte and data, no running status.
struct TimedEvent {
    uint32_t tick = 0;
    std::vector<uint8_t> bytes;
};

// A music block of the events (in tick order), each after its delta, and
// then the end of track one tick after the last.
inline std::vector<uint8_t> musicOf(const std::vector<TimedEvent>& events) {
    std::vector<uint8_t> music;
    const auto putDelta = [&music](uint32_t delta) {
        uint8_t groups[4] = {};
        int count = 0;
        do {
            groups[count++] = static_cast<uint8_t>(delta & 0x7F);
            delta >>= 7;
        } while (delta != 0 && count < 4);
        while (count > 1) {
            music.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
        }
        music.push_back(groups[0]);
    };
    uint32_t tick = 0;
    for (const TimedEvent& event : events) {
        putDelta(event.tick - tick);
        tick = event.tick;
        music.insert(music.end(), event.bytes.begin(), event.bytes.end());
    }
    putDelta(1);
    for (const uint8_t byte : std::array<uint8_t, 3>{0xFF, 0x2F, 0x00}) {
        music.push_back(byte);
    }
    return music;
}

// "00 B0 67 01" (rhythm mode on: 137 OPL writes, every one at delta 0)
// over and over, 29,656 bytes of it.
inline std::vector<uint8_t> rhythmSwitchesMusic() {
    std::vector<uint8_t> music;
    while (music.size() + 4 <= 29'656) {
        for (const uint8_t byte : std::array<uint8_t, 4>{0x00, 0xB0, 0x67, 0x01}) {
            music.push_back(byte);
        }
    }
    return music;
}

}  // namespace testing_support
