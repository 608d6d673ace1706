#include "pc/fmdriver/opl_chip.h"

#include <adplug/nemuopl.h>
#include <adplug/opl.h>
#include <adplug/temuopl.h>
#include <adplug/wemuopl.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "common/thread_cpu_time.h"

namespace pc::fmdriver {
namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000;

struct CoreName {
    OplCore core;
    std::string_view name;
};

constexpr std::array<CoreName, 3> kCoreNames{{
    {OplCore::Nuked, "nuked"},
    {OplCore::Woody, "woody"},
    {OplCore::Mame, "mame"},
}};

// The seed of a chip's noise generator: 1, the state a program starts with
// when it never seeds rand(), so that the first chip of a run sounds as
// these cores do elsewhere.
constexpr unsigned kNoiseSeed = 1;

// Makes `state` the one rand() draws from until destroyed, then puts back
// whichever was in use before.
class LentRandomState {
public:
    explicit LentRandomState(char* state) : previous_(setstate(state)) {}
    ~LentRandomState() { setstate(previous_); }
    LentRandomState(const LentRandomState&) = delete;
    LentRandomState& operator=(const LentRandomState&) = delete;

private:
    char* previous_;
};

// AdPlug's emulators take an int rate: a rate beyond INT32_MAX is held
// there rather than wrapping negative.
int emulatorRate(uint32_t sampleRateHz) {
    return static_cast<int>(std::min<uint32_t>(sampleRateHz, INT32_MAX));
}

std::unique_ptr<Copl> makeEmulator(OplCore core, uint32_t sampleRateHz) {
    const int rate = emulatorRate(sampleRateHz);
    switch (core) {
    case OplCore::Woody:
        // 16-bit samples, stereo.
        return std::make_unique<CWemuopl>(rate, true, true);
    case OplCore::Mame:
        // 16-bit samples, stereo (AdPlug copies the mono output to both).
        return std::make_unique<CTemuopl>(rate, true, true);
    case OplCore::Nuked:
        break;
    }
    // Nuked OPL3 always renders stereo.
    return std::make_unique<CNemuopl>(rate);
}

}  // namespace

bool parseOplCore(std::string_view name, OplCore& core) {
    for (const CoreName& entry : kCoreNames) {
        if (entry.name == name) {
            core = entry.core;
            return true;
        }
    }
    return false;
}

std::string_view oplCoreName(OplCore core) {
    for (const CoreName& entry : kCoreNames) {
        if (entry.core == core) {
            return entry.name;
        }
    }
    return "nuked";
}

uint64_t OplChip::framesBefore(uint64_t timeNs, uint32_t sampleRateHz) {
    // Whole seconds give whole frames; the remainder is under a second, so
    // remainder * rate stays below 1e9 * 2^32 and fits in 64 bits.
    const uint64_t seconds = timeNs / kNsPerSecond;
    const uint64_t remainderNs = timeNs % kNsPerSecond;
    const uint64_t partial = remainderNs * sampleRateHz;
    return seconds * sampleRateHz + partial / kNsPerSecond +
           (partial % kNsPerSecond != 0 ? 1 : 0);
}

OplChip::OplChip(OplCore core, uint32_t sampleRateHz)
    : core_(core),
      sampleRateHz_(sampleRateHz == 0 ? kNativeRateHz : sampleRateHz),
      emulator_(makeEmulator(core, sampleRateHz_)),
      cacheReloader_(core == OplCore::Mame ? makeEmulator(core, sampleRateHz_) : nullptr),
      lendsNoiseState_(core == OplCore::Woody || core == OplCore::Mame) {
    // initstate() seeds the new state and switches to it; switch straight
    // back, leaving the rest of the program's rand() as it was.
    setstate(initstate(kNoiseSeed, noiseState_.data(), noiseState_.size()));
    emulator_->init();
}

OplChip::~OplChip() = default;

void OplChip::setSampleSink(SampleSink sink) { sink_ = std::move(sink); }

void OplChip::write(uint64_t timeNs, uint8_t reg, uint8_t value) {
    renderUpTo(timeNs);
    emulator_->write(reg, value);
}

void OplChip::renderUpTo(uint64_t timeNs) {
    const uint64_t target = framesBefore(timeNs, sampleRateHz_);
    if (target > framesRendered_) {
        renderFrames(target - framesRendered_);
    }
}

void OplChip::keepCpuTime() { keepsCpuTime_ = true; }

void OplChip::renderFrames(uint64_t frames) {
    while (frames > 0) {
        const auto chunk = static_cast<std::size_t>(std::min<uint64_t>(frames, kChunkFrames));
        const uint64_t startNs = keepsCpuTime_ ? common::threadCpuNs() : 0;
        if (cacheReloader_) {
            // Rendering no frames on another instance changes nothing but
            // the emulator's idea of which chip it last rendered.
            cacheReloader_->update(buffer_.data(), 0);
        }
        if (lendsNoiseState_) {
            const LentRandomState lent(noiseState_.data());
            emulator_->update(buffer_.data(), static_cast<int>(chunk));
        } else {
            emulator_->update(buffer_.data(), static_cast<int>(chunk));
        }
        if (keepsCpuTime_) {
            cpuTimeNs_ += common::threadCpuNs() - startNs;
        }
        if (sink_) {
            sink_(buffer_.data(), chunk);
        }
        framesRendered_ += chunk;
        frames -= chunk;
    }
}

}  // namespace pc::fmdriver
