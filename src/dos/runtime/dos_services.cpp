/*
 * Wraps the DOS calls for vectors, output and program end, each loading a register set and going
 * through the handler found in the interrupt table.
 */
#include "dos/runtime/dos_services.h"

#include "dos/runtime/real_mode.h"

namespace dos {

void callInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers) {
    const hw::FarAddress handler = interruptVector(interruptNumber);
    dosCallInterrupt((static_cast<uint32_t>(handler.segment) << 16) | handler.offset, &registers);
}

hw::FarAddress interruptVector(uint8_t interruptNumber) {
    // Each entry is four bytes, offset before segment: for 0x21 they lie at 0x84 and 0x86.
    const auto entry = static_cast<uint16_t>(interruptNumber * 4u);
    return {peekWord(0x0000, static_cast<uint16_t>(entry + 2)), peekWord(0x0000, entry)};
}

void setInterruptVector(uint8_t interruptNumber, hw::FarAddress handler) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x25, interruptNumber);
    registers.ds = handler.segment;
    registers.dx = handler.offset;
    callInterrupt(0x21, registers);
}

void print(const char* text) {
    for (; *text != '\0'; ++text) {
        hw::RegisterSet registers;
        // Function 0x02 prints one character at a time, so a '$' in the text does not end it.
        registers.ax = 0x0200;
        registers.dx = static_cast<uint8_t>(*text);
        callInterrupt(0x21, registers);
    }
}

void printHexByte(uint8_t value) {
    const char digits[] = "0123456789ABCDEF";
    // The high digit comes first: 0x8F gives "8F".
    const char text[] = {digits[value >> 4], digits[value & 0x0F], '\0'};
    print(text);
}

void exitProgram(uint8_t code) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x4C, code);
    callInterrupt(0x21, registers);
    // The function is declared noreturn, so control must not run past the call.
    for (;;) {
    }
}

void stayResident(uint16_t paragraphs, uint8_t code) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x31, code);
    registers.dx = paragraphs;
    callInterrupt(0x21, registers);
    for (;;) {
    }
}

}  // namespace dos
