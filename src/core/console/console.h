#pragma once

// Text console services: cursor placement, writing with the current text
// attribute, line ends with scrolling, clearing, millisecond delays, program
// exit and software interrupts. Positions are 1-based (column 1-80, row 1-25,
// or to the last of the display's rows when the art's own cells make more);
// the console's window is always the whole screen.

#include <stdint.h>

#include "core/hw/hw.h"
#include "core/types.h"

namespace core {

// The current attribute for write, writeLine and clearScreen.
extern uint8_t textAttr;

// Pending I/O error of the console, 0 when none. checkIoResult ends the
// program when it is set.
extern uint16_t ioResult;

// Called once by exitProgram before the process ends, when set (the player
// uses it to make sure the keyboard line is unmasked on any early exit).
using ExitProcedure = void (*)();
extern ExitProcedure exitProcedure;

void initConsole();
void gotoXY(uint8_t column, uint8_t row);
void write(const ShortString& text);
void writeLine(const ShortString& text);
void clearScreen();
void delay(uint16_t milliseconds);
[[noreturn]] void exitProgram(uint8_t exitCode);
void disableCtrlBreakCheck();
hw::FarAddress getInterruptVector(uint8_t interruptNumber);
void callInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers);
void checkIoResult();

}  // namespace core
