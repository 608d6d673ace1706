// A whole headless presentation of the built-in block, Enter pressed five
// seconds into the wait: emulated seconds per wall second, with and without
// audio synthesis (for each OPL emulator); the OPL emulator making the same
// audio alone; and the two paired, for the ratio between them. A run for its
// sound alone draws no frame; the "drawn" runs also make every frame that
// changed into RGBA, as a window shows them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "common/thread_cpu_time.h"
#include "frontend/common/presentation_run.h"
#include "pc/fmdriver/opl_chip.h"
#include "pc/machine.h"

namespace {

frontend::PresentationOptions options(bool withAudio, pc::fmdriver::OplCore core) {
    frontend::PresentationOptions run;
    std::string error;
    frontend::parseKeyScript("enter@wait+5", run.keys, error);
    run.machine.oplCore = core;
    // Audio is made for a WAV, as a headless run with --wav makes it.
    if (withAudio) {
        run.wavPath = (std::filesystem::temp_directory_path() / "textshow-bench.wav").string();
    }
    return run;
}

// Looks at every frame that changed, in colour.
struct FrameLooker : pc::MachineObserver {
    void onFrame(const pc::vga::Frame& frame) override {
        if (frame.changed) {
            benchmark::DoNotOptimize(frame.rgba());
        }
    }
};

void wholeRun(benchmark::State& state, bool withAudio, pc::fmdriver::OplCore core, bool drawn = false) {
    frontend::PresentationOptions run = options(withAudio, core);
    FrameLooker looker;
    if (drawn) {
        run.observers.push_back(&looker);
    }
    double emulatedSeconds = 0;
    for (auto _ : state) {
        const frontend::PresentationResult result = frontend::runPresentation(app::playerProgram(), run);
        if (result.run.outcome != pc::RunOutcome::Exited) {
            state.SkipWithError(result.run.message.c_str());
            return;
        }
        emulatedSeconds += static_cast<double>(result.run.endNs) / 1e9;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(emulatedSeconds, benchmark::Counter::kIsRate);
}

// The OPL emulator alone making the same audio: the run's register writes,
// recorded once, replayed at their times into a bare chip. The ratio of a
// whole run to this is what the machine, video and driver cost on top.
struct RecordedWrites : pc::MachineObserver {
    struct Write {
        uint64_t timeNs;
        uint8_t reg;
        uint8_t value;
    };
    void onOplWrite(uint64_t timeNs, uint8_t reg, uint8_t value) override { writes.push_back({timeNs, reg, value}); }
    void onExit(uint64_t timeNs, const pc::RunResult&) override { endNs = timeNs; }
    std::vector<Write> writes;
    uint64_t endNs = 0;
};

RecordedWrites recordWrites() {
    RecordedWrites recorded;
    pc::Machine machine;
    machine.addObserver(&recorded);
    std::string error;
    frontend::KeyScript keys;
    frontend::parseKeyScript("enter@wait+5", keys, error);
    frontend::scheduleKeys(machine.keyboard(), keys);
    machine.run(app::playerProgram());
    return recorded;
}

void replayAlone(const RecordedWrites& recorded, pc::fmdriver::OplCore core) {
    pc::fmdriver::OplChip chip(core);
    for (const RecordedWrites::Write& write : recorded.writes) {
        chip.write(write.timeNs, write.reg, write.value);
    }
    chip.renderUpTo(recorded.endNs);
}

void oplAlone(benchmark::State& state, pc::fmdriver::OplCore core) {
    const RecordedWrites recorded = recordWrites();
    double audioSeconds = 0;
    for (auto _ : state) {
        replayAlone(recorded, core);
        audioSeconds += static_cast<double>(recorded.endNs) / 1e9;
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

// The whole run with its music and the emulator alone making its audio, one
// right after the other in each iteration, so that both meet the host at
// the same speed (a shared host's speed moves from second to second): the
// emulator's CPU time over the run's, the median of the iterations and
// their range.
void againstEmulatorAlone(benchmark::State& state, bool drawn) {
    const RecordedWrites recorded = recordWrites();
    frontend::PresentationOptions run = options(true, pc::fmdriver::OplCore::Nuked);
    FrameLooker looker;
    if (drawn) {
        run.observers.push_back(&looker);
    }
    std::vector<double> ratios;
    for (auto _ : state) {
        const uint64_t start = common::threadCpuNs();
        const frontend::PresentationResult result = frontend::runPresentation(app::playerProgram(), run);
        const uint64_t between = common::threadCpuNs();
        replayAlone(recorded, pc::fmdriver::OplCore::Nuked);
        const uint64_t end = common::threadCpuNs();
        if (result.run.outcome != pc::RunOutcome::Exited || result.run.endNs != recorded.endNs) {
            state.SkipWithError("the run is not the one recorded");
            return;
        }
        ratios.push_back(static_cast<double>(end - between) / static_cast<double>(between - start));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    // The range the pairs spread over, for the median's reader to weigh it.
    state.counters["ratio_lowest"] = ratios.empty() ? 0.0 : ratios.front();
    state.counters["ratio_highest"] = ratios.empty() ? 0.0 : ratios.back();
}

BENCHMARK_CAPTURE(wholeRun, silent, false, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, silent_drawn, false, pc::fmdriver::OplCore::Nuked, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, nuked, true, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, nuked_drawn, true, pc::fmdriver::OplCore::Nuked, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, woody, true, pc::fmdriver::OplCore::Woody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, mame, true, pc::fmdriver::OplCore::Mame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, nuked, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, woody, pc::fmdriver::OplCore::Woody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, mame, pc::fmdriver::OplCore::Mame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(againstEmulatorAlone, nuked, false)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(againstEmulatorAlone, nuked_drawn, true)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
