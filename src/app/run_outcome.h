#pragma once

// What the player's programs share around a run: the command line taken
// (with a block file loaded in place of the built-in block), and the run's
// outcome told on standard error and turned into the process's exit code.

#include <optional>
#include <string>

#include "app/command_line.h"
#include "frontend/common/presentation_run.h"

namespace app {

// Reads the command line into `options`, shows --help and loads a --block
// file. Returns the exit code when the process is done already (the help
// shown, or a bad command line or block told on standard error).
std::optional<int> takeCommandLine(int argc, char** argv, Options& options);

// Reports the files written, the outputs that failed and how the run ended;
// returns the exit code for it.
int reportOutcome(const frontend::PresentationResult& result);

}  // namespace app
