#pragma once

// The textshow command line.

#include <optional>
#include <string>
#include <vector>

#include "frontend/common/exit_codes.h"
#include "frontend/common/presentation_run.h"
#include "frontend/outputs/frame_capture.h"
#include "frontend/common/key_script.h"
#include "pc/fmdriver/opl_chip.h"

namespace app {

enum class Display { Default, None, Window, Terminal };

struct Options {
    Display display = Display::Default;
    std::string blockPath;
    std::optional<frontend::KeyScript> keys;
    std::vector<frontend::ScreenshotRequest> screenshots;
    std::string framesFolder;
    std::string tracePath;
    std::string wavPath;
    std::string vgmPath;
    int musicDriverInterrupt = 0x80;  // -1: no driver
    pc::fmdriver::OplCore oplCore = pc::fmdriver::OplCore::Nuked;
    int windowScale = 3;
    bool integerScale = false;
    bool fullscreen = false;
    bool mute = false;
    bool stats = false;
    bool quiet = false;  // no progress line in a headless run on a terminal
};

using frontend::kExitKeyWait;
using frontend::kExitMachineFault;
using frontend::kExitOutputFailed;
using frontend::kExitStopped;
using frontend::kExitUsage;

// textshow's version, as --version tells it.
const char* versionText();

enum class CommandLineVerdict {
    Run,     // the options are read: play
    Shown,   // --help or --version: `text` is what to print
    Refused  // a bad command line: `text` says what is wrong
};

CommandLineVerdict parseCommandLine(int argc, char** argv, Options& options, std::string& text);
// The run the options ask for: keys, recordings and the machine.
frontend::PresentationOptions presentationOptionsOf(const Options& options);

}  // namespace app
