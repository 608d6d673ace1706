#pragma once

// The emulated PC's resident FM driver on its own: a song put in memory and
// handed over through the driver's interrupt as a program would, with every
// OPL register write recorded at its emulated time.

#include <array>
#include <cstdint>
#include <vector>

#include "core/hw/register_set.h"
#include "pc/fmdriver/resident_driver.h"
#include "pc/machine.h"

namespace testing_support {

class DriverHarness : public pc::MachineObserver {
public:
    struct Write {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    static constexpr uint16_t kSongSegment = 0x4000;

    enum class Sound { Off, On };

    // With Sound::On the chip is computed and its output kept in `audio`.
    explicit DriverHarness(Sound sound = Sound::Off) : machine_(configFor(sound)) {
        machine_.addObserver(this);
        registers_.fill(0);
    }
    void onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) override {
        writes.push_back({timeNs, reg, value});
        registers_[reg] = value;
    }
    void onAudio(const int16_t* samples, std::size_t frames) override {
        audio.insert(audio.end(), samples, samples + 2 * frames);
    }

    // Puts a CMF file at kSongSegment:0.
    void loadSong(const std::vector<uint8_t>& song) {
        song_ = song;
        for (std::size_t i = 0; i < song.size(); ++i) {
            machine_.memory().write8(pc::linearAddress({kSongSegment, static_cast<uint16_t>(i)}), song[i]);
        }
    }
    uint16_t songWord(std::size_t at) const { return static_cast<uint16_t>(song_[at] | (song_[at + 1] << 8)); }
    // A driver function (BX), with DX the song's segment; AX after the call.
    uint16_t call(uint16_t function, uint16_t ax = 0, uint16_t cx = 0) {
        hw::RegisterSet registers;
        registers.bx = function;
        registers.ax = ax;
        registers.cx = cx;
        registers.dx = kSongSegment;
        machine_.softwareInterrupt(0x80, registers);
        return registers.ax;
    }
    // Reset, the song's instruments and clock rate, play: what a program
    // sends. Returns the timer divisor the song asks for.
    uint16_t startSong() {
        const auto divisor = static_cast<uint16_t>(1193180 / songWord(12));
        call(8);
        call(2, songWord(6), songWord(36));
        call(4, divisor);
        call(6, songWord(8));
        return divisor;
    }
    // Runs the machine on; with sound, the chip's output up to the new time.
    void run(uint64_t nanoseconds) {
        machine_.spend(nanoseconds);
        if (machine_.config().synthesizeAudio) {
            machine_.musicDriver()->renderAudioUpTo(machine_.nowNs());
        }
    }
    bool playing() { return machine_.musicDriver()->playing(); }
    pc::Machine& machine() { return machine_; }

    // The chip's registers as the writes so far left them.
    uint8_t reg(uint8_t index) const { return registers_[index]; }
    // Melodic voices keyed on (B0-B8 bit 5), and rhythm-mode drums struck
    // (0xBD bits 0-4 with bit 5 set).
    int notesSounding() const {
        int count = 0;
        for (uint8_t voice = 0; voice < 9; ++voice) {
            count += (registers_[0xB0 + voice] & 0x20) != 0 ? 1 : 0;
        }
        if ((registers_[0xBD] & 0x20) != 0) {
            for (uint8_t bit = 0; bit < 5; ++bit) {
                count += (registers_[0xBD] >> bit) & 1;
            }
        }
        return count;
    }

    std::vector<Write> writes;
    // Stereo frames at the chip's 49,716 Hz, left then right.
    std::vector<int16_t> audio;

private:
    static pc::MachineConfig configFor(Sound sound) {
        pc::MachineConfig config;
        config.synthesizeAudio = sound == Sound::On;
        return config;
    }
    pc::Machine machine_;
    std::vector<uint8_t> song_;
    std::array<uint8_t, 256> registers_{};
};

}  // namespace testing_support
