#pragma once

// The resident FM music driver of the emulated PC. Installed before the
// program starts, on one interrupt of 0x80-0x8F, with a resident image in
// emulated memory that carries "Sound" at handler + 0x115, as programs look
// for it. It answers the driver functions 0-10 (function number in BX),
// runs its timer on the emulated clock at 1,193,180 / period Hz, and plays
// CMF through the sequencer into an OPL2 emulator. Every address a caller
// hands it is used through emulated memory, offsets wrapping in their
// segment, so no caller can make it read or write outside the machine.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/hw/far_address.h"
#include "core/hw/register_set.h"
#include "pc/event_source.h"
#include "fmdriver/cmf_sequencer.h"
#include "formats/music_driver_interface.h"
#include "pc/fmdriver/opl_chip.h"

namespace pc {
class Machine;
}

namespace pc::fmdriver {

using formats::driver::kDefaultClockPeriod;
using formats::driver::kDriverVersion;
using formats::driver::kSignatureOffset;
using formats::driver::kTimerInputHz;
constexpr uint16_t kResidentSegment = 0x0600;

class ResidentDriver : public EventSource {
public:
    // Whether the OPL emulator makes audio. Without it the register writes
    // still happen and observers still see them.
    enum class Audio { Made, NotMade };
    ResidentDriver(Machine& machine, uint8_t interruptNumber, OplCore core, Audio audio, uint32_t sampleRateHz);
    ~ResidentDriver() override;

    void install();
    uint8_t interruptNumber() const { return interruptNumber_; }
    hw::FarAddress handlerAddress() const { return {kResidentSegment, 0x0000}; }

    uint64_t nextEventNs() const override;
    void processEventsAt(uint64_t nowNs) override;
    // Renders the chip's audio up to a time: at the end of a run, and
    // steadily for a listener in real time. Otherwise register writes wait
    // with their times, until the oldest has waited kLongestWriteWaitNs, and
    // the audio up to each is made then: the emulator makes it in long runs
    // rather than between every two writes, and the sound is the same.
    void renderAudioUpTo(uint64_t nowNs);
    static constexpr uint64_t kLongestWriteWaitNs = 50'000'000;

    // The chip that makes the audio, when audio is made.
    OplChip* chip() { return chip_.get(); }

    bool playing() const { return sequencer_.playing(); }
    const cmf::CmfSequencer& sequencer() const { return sequencer_; }

private:
    void handleInterrupt(hw::RegisterSet& registers);
    void setClockPeriod(uint16_t period);
    void alignTimerToNow();
    uint64_t tickTimeNs(uint64_t tickIndex) const;
    void writeOpl(uint8_t reg, uint8_t value);
    void applyPendingWrites();
    void statusChanged(uint8_t status);

    static uint8_t readByte(void* context, cmf::SongAddress address);
    static void writeOpl(void* context, uint8_t reg, uint8_t value);
    static void statusChanged(void* context, uint8_t status);

    Machine& machine_;
    uint8_t interruptNumber_;
    std::unique_ptr<OplChip> chip_;
    struct TimedWrite {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    std::vector<TimedWrite> pendingWrites_;
    cmf::CmfSequencer sequencer_;
    hw::FarAddress statusAddress_{};
    bool haveStatusAddress_ = false;
    uint16_t clockPeriod_ = kDefaultClockPeriod;
    // The timer's grid: tick k at anchor + k periods.
    uint64_t timerAnchorNs_ = 0;
    uint64_t nextTickIndex_ = 1;
    struct TickTime {
        uint64_t index = ~uint64_t{0};
        uint16_t period = 0;
        uint64_t anchorNs = 0;
        uint64_t timeNs = 0;
    };
    mutable TickTime cachedTick_;
};

}  // namespace pc::fmdriver
