#pragma once

// Exit codes of textshow itself. A presentation that runs to its end exits
// with its own code (0).

namespace frontend {

constexpr int kExitUsage = 2;         // bad command line or unusable input file
constexpr int kExitKeyWait = 3;       // the key script ran out while the presentation waited
constexpr int kExitOutputFailed = 4;  // a screenshot, frame, trace or the terminal could not be written
constexpr int kExitMachineFault = 5;  // the program did something the machine cannot go on from
constexpr int kExitStopped = 6;       // stopped with Escape, or the window was closed
// Stopped by a signal (Ctrl+C in a terminal gives 130), as shells report it.
constexpr int exitCodeForSignal(int signalNumber) { return 128 + signalNumber; }

}  // namespace frontend
