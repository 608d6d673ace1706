// textshow: plays the presentation built into this executable on the
// emulated PC, through the front end the command line chooses.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/live_run.h"
#include "app/player_program.h"
#include "app/run_outcome.h"
#include "common/file_reading.h"
#include "common/termination.h"
#include "frontend/common/presentation_run.h"
#include "frontend/common/progress_line.h"
#include "frontend/common/written_line.h"

namespace {

// Taken during static initialization, before main's body, so the time to the first frame includes
// reading the command line, the block and its extension.
const auto processStart = std::chrono::steady_clock::now();

// Tells the figures of a live run on standard error. The display line and the frame line are
// printed for every run; the others depend on what the run measured.
void reportStats(const app::LiveOutcome& outcome) {
    const frontend::PresentationStats& stats = outcome.presentation;
    const std::vector<float> distances = frontend::offsetDistancesMs(stats);
    std::fprintf(stderr, "textshow: display: %s\n", outcome.displayName.c_str());
    if (stats.firstPresent) {
        std::fprintf(stderr, "textshow: first frame shown %.1f ms after start\n",
                     std::chrono::duration<double, std::milli>(*stats.firstPresent - processStart).count());
    }
    std::fprintf(stderr,
                 "textshow: %llu frames played, %llu of them handed to the display; at their times, off the "
                 "70.087 Hz grid by: median %.3f ms, 99th percentile %.3f ms, most %.3f ms; showing took: median "
                 "%.3f ms, 99th percentile %.3f ms; clock re-anchored %llu times\n",
                 static_cast<unsigned long long>(stats.framesPlayed),
                 static_cast<unsigned long long>(stats.framesPresented), frontend::percentile(distances, 0.5),
                 frontend::percentile(distances, 0.99), frontend::percentile(distances, 1.0),
                 frontend::percentile(stats.presentMs, 0.5), frontend::percentile(stats.presentMs, 0.99),
                 static_cast<unsigned long long>(stats.clockResets));
    // An empty lastPresent compares below a set firstPresent, and equal times fail the test too,
    // so the division never sees a missing or zero span. For example, 600 wakeups over 10 seconds
    // print as 60.0 a second.
    if (stats.firstPresent && stats.lastPresent > stats.firstPresent) {
        const double seconds = std::chrono::duration<double>(*stats.lastPresent - *stats.firstPresent).count();
        std::fprintf(stderr, "textshow: woke %llu times, %.1f a second\n",
                     static_cast<unsigned long long>(stats.wakeups), static_cast<double>(stats.wakeups) / seconds);
    }
    for (const float latency : stats.keyToFrameMs) {
        std::fprintf(stderr, "textshow: key to the first frame completed after it, shown: %.2f ms\n", latency);
    }
    // Both must be above zero, since the frame count over the rate is the divisor of the last
    // figure. For example, 441000 frames at 44100 Hz are 10 s of audio, and 200000000 ns of CPU
    // for them is 0.2 s, or 2.00% of a core.
    if (stats.oplFrames > 0 && stats.oplRateHz > 0) {
        const double audioSeconds = static_cast<double>(stats.oplFrames) / stats.oplRateHz;
        const double cpuSeconds = static_cast<double>(stats.oplCpuNs) / 1e9;
        std::fprintf(stderr, "textshow: the OPL emulator took %.3f s of CPU for %.1f s of audio, %.2f%% of a core\n",
                     cpuSeconds, audioSeconds, 100.0 * cpuSeconds / audioSeconds);
    }
    // Unset when the run had no sound device, because it was muted or the device did not open.
    if (outcome.audio) {
        std::fprintf(stderr, "textshow: sound: %llu frames queued, %llu dropped, %llu underruns\n",
                     static_cast<unsigned long long>(outcome.audio->framesQueued),
                     static_cast<unsigned long long>(outcome.audio->framesDropped),
                     static_cast<unsigned long long>(outcome.audio->underruns));
    }
}

// The one line of all a headless run wrote, with sizes, in place of a
// line for each file (what a pipe gets, for the scripts that read it).
void reportWrittenLine(const app::Options& options, const frontend::PresentationResult& result,
                       const frontend::ProgressLine& progress) {
    std::vector<std::string> written;
    for (const std::string& path : result.written) {
        written.push_back(frontend::fileWithSize(path));
    }
    // The frames folder and the trace come from the options rather than from result.written, so
    // result.ran is what keeps this from naming outputs of a run that never took place.
    if (!options.framesFolder.empty() && result.ran) {
        written.push_back(options.framesFolder + " (" + common::withThousands(progress.frames()) + " frames)");
    }
    if (!options.tracePath.empty() && result.ran) {
        written.push_back(frontend::fileWithSize(options.tracePath));
    }
    frontend::reportWritten("textshow", written, progress.emulatedSeconds(), progress.frames());
}

// Default becomes Automatic. So would None, but main handles that one in its headless branch and
// never passes it here.
app::LiveDisplayKind liveDisplayOf(app::Display display) {
    switch (display) {
    case app::Display::Window: return app::LiveDisplayKind::Window;
    case app::Display::Terminal: return app::LiveDisplayKind::Terminal;
    default: return app::LiveDisplayKind::Automatic;
    }
}

}  // namespace

int main(int argc, char** argv) {
    app::Options options;
    // The test is whether a code is present, not its value: --help gives 0, which still ends the
    // process here.
    if (const std::optional<int> done = app::takeCommandLine(argc, argv, options)) {
        return *done;
    }

    // Headless, INT, TERM and HUP end the run with nothing half-written left
    // behind (the live front ends put their display back and end on their
    // own).
    if (options.display == app::Display::None) {
        common::endCleanlyOnSignals();
    }
    frontend::PresentationOptions run = app::presentationOptionsOf(options);

    frontend::PresentationResult result;
    if (options.display == app::Display::None) {
        // The progress line watches the run only when it is shown: a pipe's
        // run has no observer more than it had before.
        frontend::ProgressLine progress("textshow", "playing",
                                        options.quiet ? frontend::ProgressShown::Never
                                                      : frontend::ProgressShown::WhenATerminal);
        if (progress.shown()) {
            // The run borrows the pointer; progress lives to the end of this branch, past the
            // runPresentation call.
            run.progress = &progress;
        }
        result = frontend::runPresentation(app::playerProgram(), run);
        progress.clear();
        if (progress.shown()) {
            reportWrittenLine(options, result, progress);
            // Emptied so that reportOutcome does not list the same files again; the errors stay in
            // place for it. When no progress line is shown, the list is kept and each file gets
            // its own line there.
            result.written.clear();
        }
    } else {
        app::LiveOptions live;
        live.display = liveDisplayOf(options.display);
        live.window.scale = options.windowScale;
        live.window.integerScale = options.integerScale;
        live.window.fullscreen = options.fullscreen;
        live.mute = options.mute;
        live.keepTimings = options.stats;
        // runLive takes run by value, so its changes for live play stay in its own copy.
        const app::LiveOutcome outcome = app::runLive(app::playerProgram(), run, live);
        if (!outcome.opened) {
            std::fprintf(stderr, "textshow: %s\n", outcome.error.c_str());
            // Nothing ran, so there is no result to hand to reportOutcome.
            return app::kExitUsage;
        }
        if (!outcome.soundNote.empty()) {
            std::fprintf(stderr, "textshow: %s\n", outcome.soundNote.c_str());
        }
        if (!outcome.displayNote.empty()) {
            std::fprintf(stderr, "textshow: %s\n", outcome.displayNote.c_str());
        }
        if (options.stats) {
            reportStats(outcome);
        }
        result = outcome.result;
    }

    return app::reportOutcome(result);
}
