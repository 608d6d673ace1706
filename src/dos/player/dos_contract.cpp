// The hardware-access contract on a real PC under DOS: port instructions,
// colour text memory at B800, far addresses in the program's own data
// segment, interrupts through the vector table, busy work calibrated
// against the BIOS timer.

#include "core/hw/hw.h"
#include "dos/player/own_extension.h"
#include "dos/player/stack_report.h"
#include "dos/runtime/busy_wait.h"
#include "dos/runtime/dos_services.h"
#include "dos/runtime/real_mode.h"

namespace hw {
namespace {

constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kTextMask = 0x7FFF;  // offsets wrap within 32 KiB

uint16_t textOffset(uint32_t offset) { return static_cast<uint16_t>(offset & kTextMask); }

}  // namespace

uint8_t readPort(uint16_t port) { return dos::inByte(port); }

void writePort(uint16_t port, uint8_t value) { dos::outByte(port, value); }

uint8_t readText(uint16_t offset) { return dos::peekByte(kTextSegment, textOffset(offset)); }

void writeText(uint16_t offset, uint8_t value) { dos::pokeByte(kTextSegment, textOffset(offset), value); }

void copyToText(uint16_t offset, const uint8_t* source, uint16_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        dos::pokeByte(kTextSegment, textOffset(offset + i), source[i]);
    }
}

void fillText(uint16_t offset, uint8_t value, uint16_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        dos::pokeByte(kTextSegment, textOffset(offset + i), value);
    }
}

void moveText(uint16_t sourceOffset, uint16_t destinationOffset, uint16_t count) {
    // Copy in the direction that reads every source byte before it is
    // overwritten.
    const bool downward = destinationOffset > sourceOffset;
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t i = downward ? count - 1u - step : step;
        dos::pokeByte(kTextSegment, textOffset(destinationOffset + i),
                      dos::peekByte(kTextSegment, textOffset(sourceOffset + i)));
    }
}

FarAddress farAddressOf(const void* object) { return {dos::dataSegment(), dos::nearOffset(object)}; }

FarAddress codeAddressOf(const void* instruction) { return {dos::codeSegment(), dos::nearOffset(instruction)}; }

uint8_t readFar(FarAddress address) { return dos::peekByte(address.segment, address.offset); }

uint32_t extensionSize() { return dos::ownExtension().size; }

// The extension lies in paragraphs from its segment on, 16 bytes to each.
uint8_t readExtension(uint32_t offset) {
    const dos::OwnExtension& extension = dos::ownExtension();
    if (offset >= extension.size) {
        return 0;
    }
    return dos::peekByte(static_cast<uint16_t>(extension.segment + (offset >> 4)), static_cast<uint16_t>(offset & 0x0F));
}

void copyExtensionToText(uint16_t destination, uint32_t extensionOffset, uint16_t count) {
    const dos::OwnExtension& extension = dos::ownExtension();
    for (uint32_t i = 0; i < count && extensionOffset + i < extension.size; ++i) {
        dos::pokeByte(kTextSegment, textOffset(destination + i), readExtension(extensionOffset + i));
    }
}

void softwareInterrupt(uint8_t interruptNumber, RegisterSet& registers) {
    if (interruptNumber == 0x21 && highByte(registers.ax) == 0x4C) {
        dos::reportFreeStack();
    }
    dos::callInterrupt(interruptNumber, registers);
}

FarAddress readInterruptVector(uint8_t interruptNumber) { return dos::interruptVector(interruptNumber); }

void busyWork(uint32_t microseconds) { dos::busyWaitMicroseconds(microseconds); }

}  // namespace hw
