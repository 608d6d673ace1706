// textshow: plays the presentation built into this executable on the
// emulated PC, through the front end the command line chooses.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/command_line.h"
#include "app/player_program.h"
#include "core/block/block.h"
#include "frontend/headless/headless_run.h"

namespace {

// Puts a block file in place of the built-in block, in the program's image,
// as a loader would load another copy of the program.
bool loadBlockFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read block \"" + path + "\"";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read block \"" + path + "\"";
        return false;
    }
    if (bytes.size() != core::kBlockSize) {
        error = "\"" + path + "\" is " + std::to_string(bytes.size()) + " bytes; a presentation block is exactly " +
                std::to_string(core::kBlockSize) + " bytes";
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(core::presentationBlock));
    return true;
}

}  // namespace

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
    if (options.display != app::Display::None) {
        std::fputs("textshow: this build has no window or terminal display yet; run it headless with "
                   "--display none (for example: textshow --display none --keys enter@wait+5 "
                   "--screenshot shot.png@3)\n",
                   stderr);
        return app::kExitUsage;
    }
    if (!options.blockPath.empty() && !loadBlockFile(options.blockPath, error)) {
        std::fprintf(stderr, "textshow: %s\n", error.c_str());
        return app::kExitUsage;
    }

    frontend::HeadlessRunOptions run;
    run.keys = options.keys.value_or(frontend::KeyScript{});
    run.screenshots = options.screenshots;
    run.framesFolder = options.framesFolder;
    run.tracePath = options.tracePath;
    run.wavPath = options.wavPath;
    run.vgmPath = options.vgmPath;
    run.machine.musicDriverInterrupt = options.musicDriverInterrupt;
    run.machine.oplCore = options.oplCore;
    const frontend::HeadlessRunResult result = frontend::runHeadless(app::playerProgram(), run);
    for (const std::string& path : result.written) {
        std::fprintf(stderr, "textshow: wrote %s\n", path.c_str());
    }
    for (const std::string& message : result.errors) {
        std::fprintf(stderr, "textshow: %s\n", message.c_str());
    }
    if (!result.ran) {
        return app::kExitOutputFailed;
    }
    switch (result.run.outcome) {
    case pc::RunOutcome::Exited: break;
    case pc::RunOutcome::KeyWaitTimeout:
        std::fprintf(stderr, "textshow: %s\n", result.run.message.c_str());
        return app::kExitKeyWait;
    case pc::RunOutcome::Returned:
    case pc::RunOutcome::Fault:
        std::fprintf(stderr, "textshow: machine fault: %s\n", result.run.message.c_str());
        return app::kExitMachineFault;
    }
    if (!result.errors.empty()) {
        return app::kExitOutputFailed;
    }
    return result.run.exitCode;
}
