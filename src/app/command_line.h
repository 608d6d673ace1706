#pragma once

// The textshow command line.

#include <optional>
#include <string>
#include <vector>

#include "frontend/headless/frame_capture.h"
#include "frontend/headless/key_script.h"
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
    bool help = false;
};

// Exit codes of textshow itself; a run that ends normally exits with the
// presentation's own code (0).
constexpr int kExitUsage = 2;         // bad command line or unusable input file
constexpr int kExitKeyWait = 3;       // the key script ran out while the presentation waited
constexpr int kExitOutputFailed = 4;  // a screenshot, frame or trace could not be written
constexpr int kExitMachineFault = 5;  // the program did something the machine cannot go on from

bool parseCommandLine(int argc, char** argv, Options& options, std::string& error);
const char* usageText();

}  // namespace app
