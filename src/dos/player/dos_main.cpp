// Where the start-up code hands over: the busy-work clock is set against
// the BIOS timer, then the presentation runs and ends the program itself
// through DOS.

#include "core/player/presentation.h"
#include "dos/player/own_extension.h"
#include "dos/player/stack_report.h"
#include "dos/runtime/busy_wait.h"
#include "dos/runtime/real_mode.h"

extern "C" [[noreturn]] void dosMain() {
    dos::paintFreeStack();
    dos::enableInterrupts();
    dos::calibrateBusyWait();
    dos::loadOwnExtension();
    core::runPresentation();
}
