// The hardware-access contract on the host: every call goes to the machine
// that is current (set when a machine loads a program).

#include <cstdio>
#include <cstdlib>

#include "core/hw/hw.h"
#include "pc/machine.h"

namespace {

// Looks the current machine up afresh on every call, so the functions below keep no reference of
// their own and follow a change of machine at once.
pc::Machine& machine() {
    pc::Machine* current = pc::currentMachine();
    if (current == nullptr) {
        // The contract's functions return plain values with no way to report an error, so a
        // missing machine ends the process here instead of being dereferenced as null.
        std::fputs("textshow: the player touched the hardware with no machine loaded\n", stderr);
        std::abort();
    }
    return *current;
}

}  // namespace

namespace hw {

uint8_t readPort(uint16_t port) { return machine().readPort(port); }
void writePort(uint16_t port, uint8_t value) { machine().writePort(port, value); }
uint8_t readText(uint16_t offset) { return machine().readText(offset); }
void writeText(uint16_t offset, uint8_t value) { machine().writeText(offset, value); }
void copyToText(uint16_t offset, const uint8_t* source, uint16_t count) {
    machine().copyToText(offset, source, count);
}
void fillText(uint16_t offset, uint8_t value, uint16_t count) { machine().fillText(offset, value, count); }
// The source offset comes first here, whereas copyToText and copyExtensionToText take the
// destination first; both are uint16_t, so the compiler won't notice a swap.
void moveText(uint16_t sourceOffset, uint16_t destinationOffset, uint16_t count) {
    machine().moveText(sourceOffset, destinationOffset, count);
}
FarAddress farAddressOf(const void* object) { return machine().farAddressOf(object); }
FarAddress codeAddressOf(const void* instruction) { return machine().codeAddressOf(instruction); }
uint8_t readFar(FarAddress address) { return machine().readFar(address); }
uint32_t extensionSize() { return machine().extensionSize(); }
uint8_t readExtension(uint32_t offset) { return machine().readExtension(offset); }
void copyExtensionToText(uint16_t textOffset, uint32_t extensionOffset, uint16_t count) {
    machine().copyExtensionToText(textOffset, extensionOffset, count);
}
// The set is passed by reference because results come back in it: DOS function 0x35, for one,
// leaves a vector in ES:BX.
void softwareInterrupt(uint8_t interruptNumber, RegisterSet& registers) {
    machine().softwareInterrupt(interruptNumber, registers);
}
FarAddress readInterruptVector(uint8_t interruptNumber) { return machine().readInterruptVector(interruptNumber); }
// Takes microseconds where the machine's clock counts nanoseconds; 32 bits reach about 4,295
// seconds per call.
void busyWork(uint32_t microseconds) { machine().busyWork(microseconds); }

}  // namespace hw
