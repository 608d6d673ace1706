#pragma once

// The DOS and BIOS services the DOS programs call for themselves (INT 21h
// through the vector table, as any software interrupt here).

#include <stdint.h>

#include "core/hw/far_address.h"
#include "core/hw/register_set.h"

extern "C" void dosCallInterrupt(uint32_t handler, hw::RegisterSet* registers);

namespace dos {

void callInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers);
hw::FarAddress interruptVector(uint8_t interruptNumber);
void setInterruptVector(uint8_t interruptNumber, hw::FarAddress handler);
// Writes a NUL-terminated text to standard output.
void print(const char* text);
void printHexByte(uint8_t value);
[[noreturn]] void exitProgram(uint8_t code);
// Ends the program and keeps the first `paragraphs` of its memory.
[[noreturn]] void stayResident(uint16_t paragraphs, uint8_t code);

}  // namespace dos
