// A whole palette fade to black and back, as the player runs it on the
// emulated PC with a screen of text: 64 passes over 256 DAC entries, the
// renderer catching up with the beam before each entry changes. The fade's
// cost is mostly the frames redrawn as the colours move (about 34 a fade).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/player_program.h"
#include "core/video/fades.h"
#include "core/video/video_access.h"
#include "pc/machine.h"

namespace {

void BM_FadeOutAndIn(benchmark::State& state) {
    double emulatedSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pc::Machine machine;
        for (uint16_t cell = 0; cell < 2000; ++cell) {
            machine.memory().write8(pc::kTextMemoryStart + cell * 2u, static_cast<uint8_t>('A' + cell % 26));
            machine.memory().write8(pc::kTextMemoryStart + cell * 2u + 1, static_cast<uint8_t>(cell % 0x7F + 1));
        }
        machine.load(app::playerProgram());
        const uint64_t start = machine.nowNs();
        state.ResumeTiming();
        machine.runRoutine([&] {
            core::Palette original{};
            core::readPalette(original);
            core::fadeToBlack();
            core::fadePalette(original);
        });
        emulatedSeconds += static_cast<double>(machine.nowNs() - start) / 1e9;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(emulatedSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FadeOutAndIn)->Unit(benchmark::kMillisecond);

}  // namespace
