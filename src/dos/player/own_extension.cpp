/*
 * Finds the program's own file on disk, reads the block appended to it into the memory just past
 * the stack, and records where that block lies. loadOwnExtension goes from the program segment
 * prefix to the environment and the path stored there, opens that file, and leaves the sizing,
 * checking and reading to readExtension. Failure is silent: the shared record keeps size 0, which
 * is what ownExtension then shows its callers.
 */
#include "dos/player/own_extension.h"

#include "core/hw/register_set.h"
#include "dos/runtime/dos_services.h"
#include "dos/runtime/real_mode.h"
#include "formats/block_extension.h"

// The top of the program's stack, its last byte in the data segment
// (player.ld).
extern "C" uint8_t __stack_top[];

namespace dos {

namespace {

namespace extension = formats::extension;

constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint16_t kCarryFlag = 0x0001;
// The program segment prefix's words: the segment past the program's
// memory, and its environment's segment (whose strings end with an empty
// one, then a count word and the program's path, from DOS 3).
constexpr uint16_t kMemoryTopAt = 0x02;
constexpr uint16_t kEnvironmentAt = 0x2C;
constexpr uint16_t kEnvironmentMostBytes = 0x8000;
// Each read takes 32 KiB, a whole number of paragraphs.
constexpr uint16_t kReadChunk = 0x8000;

[[gnu::section("textshow_private")]] OwnExtension loaded;

// DOS reports failure by setting carry, with an error code in AX, so a result in the registers
// counts only when this returns true.
bool dosCall(hw::RegisterSet& registers) {
    callInterrupt(kDosInterrupt, registers);
    return (registers.flags & kCarryFlag) == 0;
}

bool seekTo(uint16_t handle, uint32_t offset) {
    hw::RegisterSet registers;
    registers.ax = 0x4200;
    registers.bx = handle;
    registers.cx = static_cast<uint16_t>(offset >> 16);
    registers.dx = static_cast<uint16_t>(offset & 0xFFFF);
    return dosCall(registers);
}

// A read that meets the end of the file still succeeds with carry clear, so the count in AX is
// compared as well.
bool readInto(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
    hw::RegisterSet registers;
    registers.ax = 0x3F00;
    registers.bx = handle;
    registers.cx = count;
    registers.ds = segment;
    registers.dx = offset;
    return dosCall(registers) && registers.ax == count;
}

// The offset of the program's path in its environment, or 0 without one.
uint16_t programPathAt(uint16_t environment) {
    for (uint16_t i = 0; i + 4u < kEnvironmentMostBytes; ++i) {
        if (peekByte(environment, i) == 0 && peekByte(environment, static_cast<uint16_t>(i + 1)) == 0) {
            // The 4 passes over both zero bytes and the count word: with zeros at 3 and 4, the
            // word is at 5 and the path starts at 7.
            return static_cast<uint16_t>(i + 4);
        }
    }
    return 0;
}

void readExtension(uint16_t handle, uint16_t programSegment) {
    hw::RegisterSet registers;
    registers.ax = 0x4202;
    registers.bx = handle;
    if (!dosCall(registers)) {
        return;
    }
    const uint32_t fileSize = (static_cast<uint32_t>(registers.dx) << 16) | registers.ax;
    uint8_t trailer[extension::kTrailerSize] = {};
    // The length is tested first because the unsigned subtraction would wrap on a shorter file.
    if (fileSize < extension::kTrailerSize || !seekTo(handle, fileSize - extension::kTrailerSize) ||
        !readInto(handle, dataSegment(), nearOffset(trailer), sizeof trailer)) {
        return;
    }
    const uint32_t size = extension::readTrailer(trailer, fileSize);
    // Rounded up to a whole paragraph so that the data starts at offset 0 of its segment: a stack
    // top of 0xFFF4 gives 0x10003 / 16 = 0x1000 paragraphs past DS.
    const auto buffer = static_cast<uint16_t>(dataSegment() + (nearOffset(__stack_top) + 15u) / 16u);
    const uint16_t memoryTop = peekWord(programSegment, kMemoryTopAt);
    if (size == 0 || memoryTop <= buffer || (size + 15u) / 16u > static_cast<uint32_t>(memoryTop - buffer) ||
        !seekTo(handle, fileSize - extension::kTrailerSize - size)) {
        return;
    }
    for (uint32_t done = 0; done < size; done += kReadChunk) {
        const uint32_t left = size - done;
        const auto count = static_cast<uint16_t>(left < kReadChunk ? left : kReadChunk);
        // The segment moves on instead of the offset: for 0x9000 bytes, 0x8000 go to buffer and
        // 0x1000 to buffer + 0x800.
        if (!readInto(handle, static_cast<uint16_t>(buffer + done / 16u), 0, count)) {
            return;
        }
    }
    // Set only after the last read, so a partly read block is never published.
    loaded.segment = buffer;
    loaded.size = size;
}

}  // namespace

void loadOwnExtension() {
    hw::RegisterSet registers;
    registers.ax = 0x6200;
    callInterrupt(kDosInterrupt, registers);
    const uint16_t programSegment = registers.bx;
    const uint16_t environment = peekWord(programSegment, kEnvironmentAt);
    const uint16_t pathAt = programPathAt(environment);
    if (pathAt == 0) {
        return;
    }
    registers = hw::RegisterSet{};
    registers.ax = 0x3D00;
    registers.ds = environment;
    registers.dx = pathAt;
    if (!dosCall(registers)) {
        return;
    }
    const uint16_t handle = registers.ax;
    // Every early return in there comes back here, so the handle is closed whatever the outcome.
    readExtension(handle, programSegment);
    registers = hw::RegisterSet{};
    registers.ax = 0x3E00;
    registers.bx = handle;
    callInterrupt(kDosInterrupt, registers);
}

const OwnExtension& ownExtension() { return loaded; }

}  // namespace dos
