// textshow for node: the player's headless runs (frames, hashes, WAV, VGM,
// trace) in the WebAssembly build, with the same command line as the native
// player, so that the two can be compared run for run. There is no window
// or terminal here, so the display is always none.

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/player_program.h"
#include "app/run_outcome.h"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "textshow: %s\n(textshow --help lists the options)\n", error.c_str());
        return app::kExitUsage;
    }
    if (options.help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (options.display == app::Display::Window || options.display == app::Display::Terminal) {
        std::fprintf(stderr, "textshow: this build plays headless only (--display none)\n");
        return app::kExitUsage;
    }
    if (!options.blockPath.empty() && !app::loadBlockFile(options.blockPath, error)) {
        std::fprintf(stderr, "textshow: %s\n", error.c_str());
        return app::kExitUsage;
    }
    return app::reportOutcome(frontend::runPresentation(app::playerProgram(), app::presentationOptionsOf(options)));
}
