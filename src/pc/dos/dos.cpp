#include "pc/dos/dos.h"

#include "pc/bios/keyboard_bios.h"

namespace pc::dos {

namespace {

uint8_t high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

}  // namespace

Dos::Dos(Memory& memory, Terminate terminate) : memory_(memory), terminate_(std::move(terminate)) {}

void Dos::handleInterrupt(hw::RegisterSet& registers) {
    switch (high(registers.ax)) {
    case 0x06: directConsoleInput(registers); break;
    case 0x0C:
        bios::flushKeyboardBuffer(memory_);
        // The waiting input functions (0x01, 0x07, 0x08, 0x0A) are not
        // offered; only the non-blocking one runs after the flush.
        if (low(registers.ax) == 0x06) {
            directConsoleInput(registers);
        }
        break;
    case 0x25: {
        const uint32_t entry = low(registers.ax) * 4u;
        memory_.write16(entry, registers.dx);
        memory_.write16(entry + 2, registers.ds);
        break;
    }
    case 0x33:
        if (low(registers.ax) == 0x00) {
            hw::setLowByte(registers.dx, ctrlBreakChecking_ ? 1 : 0);
        } else if (low(registers.ax) == 0x01) {
            ctrlBreakChecking_ = low(registers.dx) != 0;
        }
        break;
    case 0x35: {
        const uint32_t entry = low(registers.ax) * 4u;
        registers.bx = memory_.read16(entry);
        registers.es = memory_.read16(entry + 2);
        break;
    }
    case 0x4C: terminate_(low(registers.ax)); break;
    default: hw::setLowByte(registers.ax, 0x00); break;
    }
}

// Function 0x06 with DL = 0xFF: a key from the buffer in AL with ZF clear,
// or ZF set when none. Output (DL other than 0xFF) has no console to go to.
void Dos::directConsoleInput(hw::RegisterSet& registers) {
    if (low(registers.dx) != 0xFF) {
        return;
    }
    if (const auto key = bios::takeKey(memory_)) {
        hw::setLowByte(registers.ax, static_cast<uint8_t>(*key & 0xFF));
        registers.flags = static_cast<uint16_t>(registers.flags & ~hw::kZeroFlag);
    } else {
        hw::setLowByte(registers.ax, 0x00);
        registers.flags = static_cast<uint16_t>(registers.flags | hw::kZeroFlag);
    }
}

}  // namespace pc::dos
