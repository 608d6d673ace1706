// A headless run over a tall screen of 10,000 rows: the wait scrolls it to
// the end with End, then Enter; emulated seconds per wall second, to set
// beside the whole presentation's (headless_run_bench.cpp), whose wait
// shows a still screen.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/player_program.h"
#include "common/block_assembly.h"
#include "frontend/common/presentation_run.h"
#include "pc/machine.h"

namespace {

// Each row is 160 bytes, 80 pairs of character and attribute: even bytes take the row's letter,
// odd bytes its colour. Row 27 gives 'B' (27 % 26 = 1) with attribute 0x0A (0x07 + 27 % 8), so
// neighbouring rows always differ and scrolling by one row changes the picture.
std::vector<uint8_t> tallScreenExtension(uint16_t rows) {
    std::vector<uint8_t> cells(static_cast<std::size_t>(rows) * 160);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i] = static_cast<uint8_t>(i % 2 == 0 ? 'A' + (i / 160) % 26 : 0x07 + (i / 160) % 8);
    }
    common::TallScreenParts parts;
    parts.cells = cells;
    std::vector<uint8_t> extension;
    std::string error;
    common::buildExtension(parts, extension, error);
    return extension;
}

void scrollToTheEnd(benchmark::State& state, bool drawn) {
    const std::vector<uint8_t> extension = tallScreenExtension(10000);
    frontend::PresentationOptions run;
    std::string error;
    // End comes half a second into the wait and Enter at 25 seconds, which leaves 24.5 emulated
    // seconds for the scroll.
    frontend::parseKeyScript("end@wait+0.5, enter@wait+25", run.keys, error);
    struct FrameLooker : pc::MachineObserver {
        void onFrame(const pc::vga::Frame& frame) override {
            // Unchanged frames skip the conversion, so the drawn run pays for RGBA only where the
            // picture moved.
            if (frame.changed) {
                benchmark::DoNotOptimize(frame.rgba());
            }
        }
    } looker;
    if (drawn) {
        run.observers.push_back(&looker);
    }
    // The extension is set on a local program image, built once outside the timed loop.
    pc::ProgramImage program = app::playerProgram();
    program.extension = extension;
    double emulatedSeconds = 0;
    for (auto _ : state) {
        const frontend::PresentationResult result = frontend::runPresentation(program, run);
        // Any other outcome ends the benchmark, as its end time would not measure a complete
        // presentation.
        if (result.run.outcome != pc::RunOutcome::Exited) {
            state.SkipWithError(result.run.message.c_str());
            return;
        }
        emulatedSeconds += static_cast<double>(result.run.endNs) / 1e9;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(emulatedSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(scrollToTheEnd, silent, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrollToTheEnd, silent_drawn, true)->Unit(benchmark::kMillisecond);

}  // namespace
