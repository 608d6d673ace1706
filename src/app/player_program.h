#pragma once

#include "pc/machine.h"

namespace app {

// The player as the emulated PC loads it: the presentation block and the
// global state in this executable's own sections, and its entry routine.
pc::ProgramImage playerProgram();

}  // namespace app
