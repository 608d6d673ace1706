/*
 * Ties the CMF sequencer to the real machine and answers the resident driver's two entry points.
 * Calls arrive with a function number in BX and change the sequencer, the timer rate or the status
 * address. Each timer tick moves the song on and works out whether the BIOS is due its own, slower
 * tick. The sequencer reaches song memory, the chip and the caller's status byte only through the
 * callbacks given to it here.
 */
#include "dos/fmdriver/driver_functions.h"

#include "dos/fmdriver/opl2_ports.h"
#include "dos/runtime/real_mode.h"
#include "fmdriver/cmf_sequencer.h"
#include "fmdriver/driver_interface.h"

namespace dos::fmdriver {
namespace {

uint8_t readSongByte(void*, cmf::SongAddress address) { return peekByte(address.segment, address.offset); }

void writeOpl(void*, uint8_t reg, uint8_t value) { opl2::writeRegister(reg, value); }

uint16_t statusSegment = 0;
uint16_t statusOffset = 0;
// Until function 1 has supplied an address, status changes are not written anywhere.
bool haveStatusAddress = false;

void statusChanged(void*, uint8_t status) {
    if (haveStatusAddress) {
        pokeByte(statusSegment, statusOffset, status);
    }
}

// Being constinit, it is set up at compile time and needs no constructor run at start-up. The
// callbacks ignore their context, hence the null.
constinit cmf::CmfSequencer sequencer{cmf::SequencerPorts{nullptr, &readSongByte, &writeOpl, &statusChanged}};

uint16_t clockPeriod = cmf::kDefaultClockPeriod;
uint16_t systemClockPeriod = cmf::kDefaultSystemClockPeriod;
// Timer counts since the BIOS handler last had a tick.
uint32_t countsSinceBiosTick = 0;

// Timer channel 0 in mode 3, as the BIOS sets it, low byte then high byte.
void setClockPeriod(uint16_t period) {
    clockPeriod = period;
    // The sequencer is told the same period as the chip, so that its timing matches the real tick
    // rate.
    sequencer.setClockPeriod(period);
    outByte(0x43, 0x36);
    outByte(0x40, static_cast<uint8_t>(period & 0xFF));
    outByte(0x40, static_cast<uint8_t>(period >> 8));
}

uint16_t low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

}  // namespace

void resetDriver() {
    sequencer.reset();
    setClockPeriod(cmf::kDefaultClockPeriod);
}

}  // namespace dos::fmdriver

using namespace dos::fmdriver;

void driverCall(PushedRegisters* registers) {
    const uint16_t ax = low16(registers->eax);
    const uint16_t cx = low16(registers->ecx);
    const uint16_t dx = low16(registers->edx);
    // Functions without a result of their own hand AX back unchanged.
    uint16_t reply = ax;
    switch (low16(registers->ebx)) {
    case 0: reply = cmf::kDriverVersion; break;
    case 1:
        statusSegment = dx;
        statusOffset = ax;
        haveStatusAddress = true;
        dos::pokeByte(statusSegment, statusOffset, 0);
        break;
    case 2: sequencer.setInstrumentTable({dx, ax}, cx); break;
    case 3: systemClockPeriod = ax; break;
    case 4: setClockPeriod(ax); break;
    case 5: sequencer.setTranspose(static_cast<int16_t>(ax)); break;
    case 6: reply = sequencer.play({dx, ax}); break;
    case 7: reply = sequencer.stop(); break;
    case 8:
        resetDriver();
        break;
    case 9: reply = sequencer.pause(); break;
    case 10: reply = sequencer.resume(); break;
    default: reply = cmf::kUnknownFunction; break;
    }
    // Only AX carries the reply; the upper half of EAX goes back as it came.
    registers->eax = (registers->eax & 0xFFFF0000u) | reply;
}

uint8_t driverTimerTick() {
    sequencer.tick();
    countsSinceBiosTick += cmf::effectivePeriod(clockPeriod);
    const uint32_t biosPeriod = cmf::effectivePeriod(systemClockPeriod);
    // Keeping the remainder stops the BIOS clock from drifting. With periods of 12,000 and 65,536
    // counts, five ticks reach 60,000 and return 0; the sixth reaches 72,000, returns 1 and leaves
    // 6,464.
    if (countsSinceBiosTick >= biosPeriod) {
        countsSinceBiosTick -= biosPeriod;
        return 1;
    }
    return 0;
}
