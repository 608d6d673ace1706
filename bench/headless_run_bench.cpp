// A whole headless presentation of the built-in block, Enter pressed five
// seconds into the wait: emulated seconds per wall second, with and without
// audio synthesis (for each OPL emulator), and the OPL emulator making the
// same amount of audio alone, for the ratio between them.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/player_program.h"
#include "frontend/headless/headless_run.h"
#include "pc/fmdriver/opl_chip.h"

namespace {

frontend::HeadlessRunOptions options(bool withAudio, pc::fmdriver::OplCore core) {
    frontend::HeadlessRunOptions run;
    std::string error;
    frontend::parseKeyScript("enter@wait+5", run.keys, error);
    run.machine.oplCore = core;
    // Audio is made for a WAV, as a headless run with --wav makes it.
    if (withAudio) {
        run.wavPath = (std::filesystem::temp_directory_path() / "textshow-bench.wav").string();
    }
    return run;
}

void wholeRun(benchmark::State& state, bool withAudio, pc::fmdriver::OplCore core) {
    const frontend::HeadlessRunOptions run = options(withAudio, core);
    double emulatedSeconds = 0;
    for (auto _ : state) {
        const frontend::HeadlessRunResult result = frontend::runHeadless(app::playerProgram(), run);
        if (result.run.outcome != pc::RunOutcome::Exited) {
            state.SkipWithError(result.run.message.c_str());
            return;
        }
        emulatedSeconds += static_cast<double>(result.run.endNs) / 1e9;
    }
    state.counters["emulated_s_per_s"] = benchmark::Counter(emulatedSeconds, benchmark::Counter::kIsRate);
}

// The OPL emulator alone making as much audio as a run lasts, with the same
// chord held: what synthesis costs without the machine around it.
void oplAlone(benchmark::State& state, pc::fmdriver::OplCore core) {
    const frontend::HeadlessRunOptions run = options(false, core);
    const uint64_t runNs = frontend::runHeadless(app::playerProgram(), run).run.endNs;
    double audioSeconds = 0;
    for (auto _ : state) {
        pc::fmdriver::OplChip chip(core);
        chip.write(0, 0x20, 0x01);
        chip.write(0, 0x23, 0x01);
        chip.write(0, 0x43, 0x00);
        chip.write(0, 0x63, 0xF0);
        chip.write(0, 0xA0, 0x57);
        chip.write(0, 0xB0, 0x31);
        chip.renderUpTo(runNs);
        audioSeconds += static_cast<double>(runNs) / 1e9;
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(wholeRun, silent, false, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, nuked, true, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, woody, true, pc::fmdriver::OplCore::Woody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(wholeRun, mame, true, pc::fmdriver::OplCore::Mame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, nuked, pc::fmdriver::OplCore::Nuked)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, woody, pc::fmdriver::OplCore::Woody)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(oplAlone, mame, pc::fmdriver::OplCore::Mame)->Unit(benchmark::kMillisecond);

}  // namespace
