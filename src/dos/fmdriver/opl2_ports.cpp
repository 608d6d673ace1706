/*
 * Writes the OPL2's registers at a pace the chip can follow, and detects the chip by running its
 * first timer through those same writes.
 */
#include "dos/fmdriver/opl2_ports.h"

#include "dos/runtime/busy_wait.h"
#include "dos/runtime/real_mode.h"

namespace dos::opl2 {
namespace {

constexpr uint16_t kAddressPort = 0x388;
constexpr uint16_t kDataPort = 0x389;

void readStatus(int times) {
    for (int i = 0; i < times; ++i) {
        // The value is dropped; only the time the read takes matters.
        inByte(kAddressPort);
    }
}

}  // namespace

void writeRegister(uint8_t reg, uint8_t value) {
    outByte(kAddressPort, reg);
    readStatus(6);
    outByte(kDataPort, value);
    readStatus(35);
}

bool present() {
    writeRegister(0x04, 0x60);  // both timers reset
    writeRegister(0x04, 0x80);  // the interrupt flags reset
    const uint8_t before = inByte(kAddressPort);
    writeRegister(0x02, 0xFF);  // timer 1 overflows after one 80 us step
    writeRegister(0x04, 0x21);  // timer 1 started
    busyWaitMicroseconds(100);
    const uint8_t after = inByte(kAddressPort);
    writeRegister(0x04, 0x60);
    writeRegister(0x04, 0x80);
    // Bits 5 to 7 must be clear beforehand; afterwards 0xC0 means the interrupt and timer 1 flags
    // are set and timer 2's is not.
    return (before & 0xE0) == 0x00 && (after & 0xE0) == 0xC0;
}

}  // namespace dos::opl2
