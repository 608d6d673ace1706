#pragma once

// One run of a program on a fresh emulated PC, with a key script and the
// recordings asked for (screenshots, frames, a trace, WAV, VGM). Headless,
// the virtual clock runs as fast as the host allows and every run with the
// same inputs gives the same result; a live front end adds its observers,
// which hold the clock to the wall clock.

#include <functional>
#include <string>
#include <vector>

#include "frontend/outputs/frame_capture.h"
#include "frontend/common/key_script.h"
#include "pc/machine.h"

namespace frontend {

struct PresentationOptions {
    KeyScript keys;
    std::vector<ScreenshotRequest> screenshots;
    std::string framesFolder;
    std::string tracePath;
    std::string wavPath;
    std::string vgmPath;
    // Audio is synthesised when a WAV is asked for or the machine's
    // configuration asks for it (someone listens).
    pc::MachineConfig machine;
    // More observers of the run, which may look at each frame's pixels.
    std::vector<pc::MachineObserver*> observers;
    // An observer of the run's time alone (a progress line): the frames it
    // sees need not be drawn.
    pc::MachineObserver* progress = nullptr;
    // Called with the machine before the program starts, to add observers
    // that need the machine itself.
    std::function<void(pc::Machine&)> prepareMachine;
};

struct PresentationResult {
    bool ran = false;  // false when an output could not be opened
    pc::RunResult run;
    std::vector<std::string> written;  // screenshot files
    std::vector<std::string> errors;   // outputs that could not be written
};

// How long a key is held before its release.
constexpr uint64_t kKeyHoldNs = 100'000'000;

void scheduleKeys(pc::Keyboard& keyboard, const KeyScript& keys);
PresentationResult runPresentation(const pc::ProgramImage& program, const PresentationOptions& options);

}  // namespace frontend
