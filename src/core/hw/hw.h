#pragma once

// The hardware-access contract: everything the player does to the machine
// goes through these free functions. The host build forwards them to the
// emulated PC that is current; a DOS build implements them with port
// instructions and far pointers. Every call may advance the machine's clock.

#include <stdint.h>

#include "core/hw/far_address.h"
#include "core/hw/register_set.h"

namespace hw {

// Byte-wide I/O ports.
uint8_t readPort(uint16_t port);
void writePort(uint16_t port, uint8_t value);

// Colour text memory (segment 0xB800, 32 KiB), by 0-based byte offset.
// Offsets wrap within the 32 KiB.
uint8_t readText(uint16_t offset);
void writeText(uint16_t offset, uint8_t value);
void copyToText(uint16_t offset, const uint8_t* source, uint16_t count);
void fillText(uint16_t offset, uint8_t value, uint16_t count);
// Behaves as if the whole source were read before anything is written.
void moveText(uint16_t sourceOffset, uint16_t destinationOffset, uint16_t count);

// The far address of one of the program's own objects: its presentation block
// or one of its global variables. The object stays at that address for the run.
FarAddress farAddressOf(const void* object);
// The far address of a place in the program's code, as a run-time error
// report names it.
FarAddress codeAddressOf(const void* instruction);
uint8_t readFar(FarAddress address);

// The block's extension: the bytes the program carries after its block,
// none when it carries only the block. Knowing their number costs nothing
// (the loader noted it); reading them costs as far memory does, and bytes
// past the end read as 0 and are not copied.
uint32_t extensionSize();
uint8_t readExtension(uint32_t offset);
void copyExtensionToText(uint16_t textOffset, uint32_t extensionOffset, uint16_t count);

// Software interrupt: loads AX..ES from the set, issues INT n, stores all ten
// words back (FLAGS as the handler left them).
void softwareInterrupt(uint8_t interruptNumber, RegisterSet& registers);
FarAddress readInterruptVector(uint8_t interruptNumber);

// Processor busy work lasting the given number of microseconds.
void busyWork(uint32_t microseconds);

}  // namespace hw
