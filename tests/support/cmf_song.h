#pragma once

// Small CMF songs made by the tests: a version 1.1 header of 40 bytes, one
// 16-byte instrument record at 40, the music block at 56.

#include <array>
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

inline std::vector<uint8_t> oneInstrumentSong(const std::vector<uint8_t>& music, uint16_t ticksPerSecond = 96,
                                              const std::array<uint8_t, 16>& instrument = kDecayingInstrument) {
    std::vector<uint8_t> song(56, 0);
    std::memcpy(song.data(), "CTMF", 4);
    song[4] = 0x01;
    song[5] = 0x01;
    song[6] = 40;
    song[8] = 56;
    song[12] = static_cast<uint8_t>(ticksPerSecond & 0xFF);
    song[13] = static_cast<uint8_t>(ticksPerSecond >> 8);
    song[36] = 1;
    std::memcpy(song.data() + 40, instrument.data(), instrument.size());
    song.reserve(song.size() + music.size());
    for (const uint8_t byte : music) {
        song.push_back(byte);
    }
    return song;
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
