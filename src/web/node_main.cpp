// textshow for node: the player's headless runs (frames, hashes, WAV, VGM,
// trace) in the WebAssembly build, with the same command line as the native
// player, so that the two can be compared run for run. There is no window
// or terminal here, so the display is always none.

#include <cstdio>
#include <optional>

#include "app/command_line.h"
#include "app/player_program.h"
#include "app/run_outcome.h"

int main(int argc, char** argv) {
    app::Options options;
    if (const std::optional<int> done = app::takeCommandLine(argc, argv, options)) {
        return *done;
    }
    if (options.display == app::Display::Window || options.display == app::Display::Terminal) {
        std::fprintf(stderr, "textshow: this build plays headless only (--display none)\n");
        return app::kExitUsage;
    }
    return app::reportOutcome(frontend::runPresentation(app::playerProgram(), app::presentationOptionsOf(options)));
}
