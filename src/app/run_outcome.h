#pragma once

// What the player's front ends share around a run: a block file loaded in
// place of the built-in block, and the run's outcome told on standard error
// and turned into the process's exit code.

#include <string>

#include "frontend/common/presentation_run.h"

namespace app {

// Puts a block file in place of the built-in block, in the program's image,
// as a loader would load another copy of the program.
bool loadBlockFile(const std::string& path, std::string& error);

// Reports the files written, the outputs that failed and how the run ended;
// returns the exit code for it.
int reportOutcome(const frontend::PresentationResult& result);

}  // namespace app
