#pragma once

// The headless front end: runs a program on a fresh emulated PC on the
// virtual clock (as fast as the host allows, the same result every time),
// with a key script, and writes screenshots, frames and a trace.

#include <string>
#include <vector>

#include "frontend/headless/frame_capture.h"
#include "frontend/headless/key_script.h"
#include "pc/machine.h"

namespace frontend {

struct HeadlessRunOptions {
    KeyScript keys;
    std::vector<ScreenshotRequest> screenshots;
    std::string framesFolder;
    std::string tracePath;
    std::string wavPath;
    std::string vgmPath;
    // Audio is synthesised only when a WAV is asked for.
    pc::MachineConfig machine;
    // More observers of the run (a progress display, say).
    std::vector<pc::MachineObserver*> observers;
};

struct HeadlessRunResult {
    bool ran = false;  // false when an output could not be opened
    pc::RunResult run;
    std::vector<std::string> written;  // screenshot files
    std::vector<std::string> errors;   // outputs that could not be written
};

// How long a key is held before its release.
constexpr uint64_t kKeyHoldNs = 100'000'000;

void scheduleKeys(pc::Keyboard& keyboard, const KeyScript& keys);
HeadlessRunResult runHeadless(const pc::ProgramImage& program, const HeadlessRunOptions& options);

}  // namespace frontend
