// The player in a web page: the presentation in this module (its block put
// in place by the page before the first run), played on the emulated PC with
// the page as its display, keyboard and sound. The page calls in through
// the functions below; textshow_play runs for as long as the presentation
// does, handing control back to the browser whenever it waits.

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/player_program.h"
#include "app/program_extension.h"
#include "core/block/block.h"
#include "formats/block_extension.h"
#include "frontend/common/presentation_run.h"
#include "frontend/live/live_session.h"
#include "frontend/web/web_audio.h"
#include "frontend/web/web_display.h"

namespace {

const char* outcomeName(pc::RunOutcome outcome) {
    switch (outcome) {
    case pc::RunOutcome::Exited: return "exited";
    case pc::RunOutcome::Stopped: return "stopped";
    case pc::RunOutcome::KeyWaitTimeout: return "key wait timeout";
    case pc::RunOutcome::Returned:
    case pc::RunOutcome::Fault: return "machine fault";
    }
    return "machine fault";
}

// One emulated frame period (70.087 Hz): a frame handed to the canvas more
// than this after its time counts as late.
constexpr float kFramePeriodMs = 1000.0f / 70.087f;

}  // namespace

// clang-format off
EM_JS(void, textshowPageEnded, (int exitCode, const char* outcome, const char* message), {
    Module.textshowPage.ended(exitCode, UTF8ToString(outcome), UTF8ToString(message));
});

EM_JS(void, textshowPageTimings, (double frames, double late, double medianMs, double p99Ms, double mostMs,
                                  double clockResets), {
    Module.textshowPage.timings({frames: frames, late: late, offsetMedianMs: medianMs, offsetP99Ms: p99Ms,
                                 offsetMostMs: mostMs, clockResets: clockResets});
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* textshow_block_address() { return core::presentationBlock; }

EMSCRIPTEN_KEEPALIVE uint32_t textshow_block_size() { return core::kBlockSize; }

// Where the page puts the extension that follows the block in its section
// (none when it is larger than any extension can be), and the check of it
// once there: 1 when it reads.
EMSCRIPTEN_KEEPALIVE uint8_t* textshow_extension_room(uint32_t size) {
    return size <= formats::extension::kLargestSize ? app::extensionRoom(size) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int textshow_take_extension() {
    std::string why;
    return app::takeFilledExtension(why) ? 1 : 0;
}

// Plays the presentation once; returns its exit code. With `keepTimings`,
// how well each frame kept to its time is reported to the page at the end.
EMSCRIPTEN_KEEPALIVE int textshow_play(int withSound, int keepTimings) {
    frontend::WebDisplay display;
    frontend::WebAudio audio;
    frontend::PresentationOptions presentation;
    presentation.machine.keyWaitLimitNs = pc::kNever;
    presentation.machine.synthesizeAudio = withSound != 0;
    if (withSound != 0) {
        presentation.observers.push_back(&audio);
    }
    std::unique_ptr<frontend::LiveSession> session;
    presentation.prepareMachine = [&](pc::Machine& machine) {
        session = std::make_unique<frontend::LiveSession>(machine, display, withSound != 0 ? &audio : nullptr,
                                                            keepTimings != 0);
    };
    const frontend::PresentationResult result = frontend::runPresentation(app::playerProgram(), presentation);

    if (session && keepTimings != 0) {
        const frontend::PresentationStats& stats = session->stats();
        const std::vector<float> distances = frontend::offsetDistancesMs(stats);
        const auto late = std::count_if(stats.offsetsMs.begin(), stats.offsetsMs.end(),
                                        [](float offset) { return offset > kFramePeriodMs; });
        textshowPageTimings(static_cast<double>(stats.framesPlayed), static_cast<double>(late),
                            frontend::percentile(distances, 0.5), frontend::percentile(distances, 0.99),
                            frontend::percentile(distances, 1.0), static_cast<double>(stats.clockResets));
    }
    textshowPageEnded(result.run.exitCode, outcomeName(result.run.outcome), result.run.message.c_str());
    return result.run.exitCode;
}

}  // extern "C"
