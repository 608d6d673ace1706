// Render speed of each OPL2 emulation core: a six-note chord, with vibrato,
// tremolo and feedback, held for one second of audio per iteration at the
// chip's own 49,716 Hz. The counter x_realtime is seconds of audio made per
// second of wall-clock time.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "pc/fmdriver/opl_chip.h"

namespace {

using pc::fmdriver::OplChip;
using pc::fmdriver::OplCore;

constexpr uint64_t kNsPerSecond = 1'000'000'000;
// The time the YM3812 needs after a data write, rounded up.
constexpr uint64_t kWriteSpacingNs = 25'000;

// Each channel's first (modulator) operator register offset; its carrier
// is three further on.
constexpr uint8_t kModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

struct Voice {
    uint8_t channel;
    uint16_t fNumber;
    uint8_t block;
};

// C, E and G in two octaves: F-numbers 345, 434 and 517 are 261.7, 329.2
// and 392.2 Hz in block 4.
constexpr Voice kChord[] = {
    {0, 345, 4}, {1, 434, 4}, {2, 517, 4}, {3, 345, 5}, {4, 434, 5}, {5, 517, 5},
};

void setUpVoice(OplChip& chip, uint64_t& timeNs, const Voice& voice) {
    const uint8_t modulator = kModulatorOffset[voice.channel];
    const auto carrier = static_cast<uint8_t>(modulator + 3);
    const struct {
        uint8_t reg;
        uint8_t value;
    } writes[] = {
        {static_cast<uint8_t>(0x20 + modulator), 0x61},  // vibrato, sustained, multiple 1
        {static_cast<uint8_t>(0x20 + carrier), 0xA1},    // tremolo, sustained, multiple 1
        {static_cast<uint8_t>(0x40 + modulator), 0x18},
        {static_cast<uint8_t>(0x40 + carrier), 0x04},
        {static_cast<uint8_t>(0x60 + modulator), 0xF2},
        {static_cast<uint8_t>(0x60 + carrier), 0xD3},
        {static_cast<uint8_t>(0x80 + modulator), 0x24},
        {static_cast<uint8_t>(0x80 + carrier), 0x35},
        {static_cast<uint8_t>(0xE0 + modulator), 0x00},
        {static_cast<uint8_t>(0xE0 + carrier), 0x01},
        {static_cast<uint8_t>(0xC0 + voice.channel), 0x0A},  // feedback 5, frequency modulation
        {static_cast<uint8_t>(0xA0 + voice.channel), static_cast<uint8_t>(voice.fNumber & 0xFF)},
    };
    for (const auto& write : writes) {
        chip.write(timeNs, write.reg, write.value);
        timeNs += kWriteSpacingNs;
    }
}

uint8_t blockAndFNumberHigh(const Voice& voice) {
    return static_cast<uint8_t>((voice.block << 2) | (voice.fNumber >> 8));
}

void BM_OplChord(benchmark::State& state, OplCore core) {
    OplChip chip(core);
    // Summing the samples stands for a consumer that reads every one.
    int64_t sum = 0;
    chip.setSampleSink([&sum](const int16_t* interleavedStereo, std::size_t frames) {
        for (std::size_t i = 0; i < 2 * frames; ++i) {
            sum += interleavedStereo[i];
        }
    });
    uint64_t timeNs = 0;
    chip.write(timeNs, 0x01, 0x20);
    timeNs += kWriteSpacingNs;
    chip.write(timeNs, 0xBD, 0xC0);  // deep vibrato and tremolo
    timeNs += kWriteSpacingNs;
    for (const Voice& voice : kChord) {
        setUpVoice(chip, timeNs, voice);
    }
    for (auto _ : state) {
        for (const Voice& voice : kChord) {
            chip.write(timeNs, static_cast<uint8_t>(0xB0 + voice.channel),
                       static_cast<uint8_t>(0x20 | blockAndFNumberHigh(voice)));
            timeNs += kWriteSpacingNs;
        }
        timeNs += kNsPerSecond;
        chip.renderUpTo(timeNs);
        for (const Voice& voice : kChord) {
            chip.write(timeNs, static_cast<uint8_t>(0xB0 + voice.channel), blockAndFNumberHigh(voice));
            timeNs += kWriteSpacingNs;
        }
    }
    benchmark::DoNotOptimize(sum);
    // One second of audio per iteration; with real time, the rate is audio
    // seconds per wall-clock second.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<int64_t>(chip.framesRendered()));
}

BENCHMARK_CAPTURE(BM_OplChord, nuked, OplCore::Nuked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OplChord, woody, OplCore::Woody)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OplChord, mame, OplCore::Mame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
