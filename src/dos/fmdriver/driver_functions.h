#pragma once

// The resident part of TEXTFM: the driver's functions and its timer tick,
// entered from the interrupt handlers in driver_start.S.

#include <stdint.h>

namespace dos::fmdriver {

// The registers as PUSHAD leaves them on the stack.
struct PushedRegisters {
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
};

// Puts the chip and the sequencer in their reset state and the timer at
// the default rate.
void resetDriver();

}  // namespace dos::fmdriver

extern "C" void driverCall(dos::fmdriver::PushedRegisters* registers);
// Returns 1 when the BIOS's own timer handler is due this tick.
extern "C" uint8_t driverTimerTick();
