#pragma once

// Busy work of a stated length, calibrated against the BIOS timer tick.

#include <stdint.h>

namespace dos {

// Counts the spin loop's passes over one whole tick (54.925 ms). Needs
// interrupts on, and takes two to three ticks.
void calibrateBusyWait();
void busyWaitMicroseconds(uint32_t microseconds);

}  // namespace dos
