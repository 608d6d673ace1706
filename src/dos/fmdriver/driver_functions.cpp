/*
 * Serves the resident driver's calls and timer ticks with a single CmfSequencer, which reaches
 * song bytes, the chip and the caller's status byte through three callbacks. driverCall picks the
 * function by BX, takes its arguments from AX, CX and DX, and leaves the reply in the saved EAX.
 * driverTimerTick advances the music and works out when the BIOS handler is due, because timer
 * channel 0 runs at the music's rate. The two meet in the sequencer and the clock periods, which
 * calls set and ticks read.
 */
#include "dos/fmdriver/driver_functions.h"

#include "dos/fmdriver/opl2_ports.h"
#include "dos/runtime/real_mode.h"
#include "fmdriver/cmf_sequencer.h"
#include "formats/music_driver_interface.h"

namespace dos::fmdriver {
namespace {

using formats::driver::DriverFunction;
using formats::driver::functionNumber;

uint8_t readSongByte(void*, cmf::SongAddress address) { return peekByte(address.segment, address.offset); }

void writeOpl(void*, uint8_t reg, uint8_t value) { opl2::writeRegister(reg, value); }

uint16_t statusSegment = 0;
uint16_t statusOffset = 0;
// Until a caller has given an address nothing may be written, as 0:0 is the interrupt vector
// table.
bool haveStatusAddress = false;

void statusChanged(void*, uint8_t status) {
    if (haveStatusAddress) {
        pokeByte(statusSegment, statusOffset, status);
    }
}

constinit cmf::CmfSequencer sequencer{cmf::SequencerPorts{nullptr, &readSongByte, &writeOpl, &statusChanged}};

uint16_t clockPeriod = formats::driver::kDefaultClockPeriod;
uint16_t systemClockPeriod = formats::driver::kDefaultSystemClockPeriod;
// Timer counts since the BIOS handler last had a tick.
uint32_t countsSinceBiosTick = 0;

// Timer channel 0 in mode 3, as the BIOS sets it, low byte then high byte.
void setClockPeriod(uint16_t period) {
    // The period is kept in three places that must agree: here for the tick's count, in the
    // sequencer and in the timer chip.
    clockPeriod = period;
    sequencer.setClockPeriod(period);
    outByte(0x43, 0x36);
    outByte(0x40, static_cast<uint8_t>(period & 0xFF));
    outByte(0x40, static_cast<uint8_t>(period >> 8));
}

uint16_t low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

}  // namespace

void resetDriver() {
    sequencer.reset();
    setClockPeriod(formats::driver::kDefaultClockPeriod);
}

}  // namespace dos::fmdriver

using namespace dos::fmdriver;

void driverCall(PushedRegisters* registers) {
    const uint16_t ax = low16(registers->eax);
    const uint16_t cx = low16(registers->ecx);
    const uint16_t dx = low16(registers->edx);
    // Functions that set no reply hand the caller's AX back unchanged.
    uint16_t reply = ax;
    switch (low16(registers->ebx)) {
    case functionNumber(DriverFunction::GetVersion): reply = formats::driver::kDriverVersion; break;
    case functionNumber(DriverFunction::SetStatusAddress):
        statusSegment = dx;
        statusOffset = ax;
        haveStatusAddress = true;
        // The status byte is cleared at once, so it holds a defined value before the first status
        // change.
        dos::pokeByte(statusSegment, statusOffset, 0);
        break;
    case functionNumber(DriverFunction::SetInstrumentTable): sequencer.setInstrumentTable({dx, ax}, cx); break;
    case functionNumber(DriverFunction::SetSystemClockRate): systemClockPeriod = ax; break;
    case functionNumber(DriverFunction::SetClockRate): setClockPeriod(ax); break;
    case functionNumber(DriverFunction::SetTranspose): sequencer.setTranspose(static_cast<int16_t>(ax)); break;
    case functionNumber(DriverFunction::PlayMusic): reply = sequencer.play({dx, ax}); break;
    case functionNumber(DriverFunction::StopMusic): reply = sequencer.stop(); break;
    case functionNumber(DriverFunction::ResetDriver):
        resetDriver();
        break;
    case functionNumber(DriverFunction::PauseMusic): reply = sequencer.pause(); break;
    case functionNumber(DriverFunction::ResumeMusic): reply = sequencer.resume(); break;
    default: reply = formats::driver::kUnknownFunction; break;
    }
    // Only AX is replaced; the upper half of the caller's EAX survives.
    registers->eax = (registers->eax & 0xFFFF0000u) | reply;
}

uint8_t driverTimerTick() {
    sequencer.tick();
    // With periods of 10,000 and 65,536 counts the seventh tick reaches 70,000 and returns 1. The
    // 4,464 left over are carried on, so the BIOS clock does not drift.
    countsSinceBiosTick += formats::driver::effectivePeriod(clockPeriod);
    const uint32_t biosPeriod = formats::driver::effectivePeriod(systemClockPeriod);
    if (countsSinceBiosTick >= biosPeriod) {
        countsSinceBiosTick -= biosPeriod;
        return 1;
    }
    return 0;
}
