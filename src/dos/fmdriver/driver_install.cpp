// TEXTFM's transient part: refuses a second copy, finds the first free
// interrupt of 0x80-0x8F, checks for the chip, takes over the timer
// interrupt and stays resident.

#include "core/hw/far_address.h"
#include "dos/fmdriver/driver_functions.h"
#include "dos/fmdriver/opl2_ports.h"
#include "dos/runtime/busy_wait.h"
#include "dos/runtime/dos_services.h"
#include "dos/runtime/real_mode.h"
#include "formats/music_driver_interface.h"

// From driver_start.S and driver.ld.
extern "C" char driverEntry[];
extern "C" char timerEntry[];
extern "C" uint32_t biosTimerHandler;
// The linker gives this symbol its value as an address, so the address itself is the paragraph
// count and nothing is read from it.
extern "C" char residentParagraphs[];

namespace {

constexpr uint8_t kTimerInterrupt = 0x08;

// Compares the bytes at a fixed distance from the handler's entry, stopping at the first
// difference. The terminating zero is not compared.
bool hasSignature(hw::FarAddress handler) {
    for (uint16_t i = 0; formats::driver::kSignature[i] != '\0'; ++i) {
        if (dos::peekByte(handler.segment, static_cast<uint16_t>(handler.offset + formats::driver::kSignatureOffset + i)) !=
            static_cast<uint8_t>(formats::driver::kSignature[i])) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void refuse(const char* reason, uint8_t code) {
    dos::print(reason);
    dos::exitProgram(code);
}

}  // namespace

extern "C" [[noreturn]] void driverInstall() {
    dos::print("textshow FM music driver 1.22 (CMF on an OPL2 at 0x388)\r\n");
    uint8_t freeInterrupt = 0;
    for (unsigned number = formats::driver::kFirstInterrupt; number <= formats::driver::kLastInterrupt; ++number) {
        const hw::FarAddress vector = dos::interruptVector(static_cast<uint8_t>(number));
        if (vector.segment == 0 && vector.offset == 0) {
            // Only the first free number is kept, but the search runs on to the end, because a
            // loaded copy may sit at a higher interrupt. 0 can mean "none yet" as the range starts
            // at 0x80.
            freeInterrupt = freeInterrupt == 0 ? static_cast<uint8_t>(number) : freeInterrupt;
        } else if (hasSignature(vector)) {
            dos::print("The driver is already loaded, at interrupt 0x");
            dos::printHexByte(static_cast<uint8_t>(number));
            refuse(".\r\n", 1);
        }
    }
    if (freeInterrupt == 0) {
        refuse("No interrupt of 0x80-0x8F is free; the driver was not loaded.\r\n", 2);
    }
    dos::enableInterrupts();
    // Calibration counts against the BIOS timer, so it needs interrupts on and the timer still at
    // its usual rate. It must also precede the chip check, which relies on the busy-wait.
    dos::calibrateBusyWait();
    if (!dos::opl2::present()) {
        refuse("No OPL2 answers at port 0x388; the driver was not loaded.\r\n", 3);
    }

    const uint16_t segment = dos::codeSegment();
    const hw::FarAddress bios = dos::interruptVector(kTimerInterrupt);
    // The old vector is saved, segment in the high word, before the timer interrupt is taken over.
    biosTimerHandler = (static_cast<uint32_t>(bios.segment) << 16) | bios.offset;
    // No tick may arrive between the change of timer rate and the new handler, so interrupts stay
    // off until both vectors are set.
    dos::disableInterrupts();
    dos::fmdriver::resetDriver();
    dos::setInterruptVector(kTimerInterrupt, {segment, dos::nearOffset(timerEntry)});
    dos::setInterruptVector(freeInterrupt, {segment, dos::nearOffset(driverEntry)});
    dos::enableInterrupts();

    dos::print("Installed at interrupt 0x");
    dos::printHexByte(freeInterrupt);
    dos::print(".\r\n");
    // The environment's copy is not needed resident, nor are the standard
    // handles: closing them also writes out redirected output, which
    // staying resident would not.
    hw::RegisterSet registers;
    registers.ax = 0x4900;
    // The word at 0x2C of the program segment prefix is the environment's segment, which DOS
    // function 49h frees.
    registers.es = dos::peekWord(segment, 0x2C);
    dos::callInterrupt(0x21, registers);
    // Handles 0 to 4 are the standard ones. They are closed after the last message, since nothing
    // can be printed through them later.
    for (uint16_t handle = 0; handle < 5; ++handle) {
        registers = {};
        registers.ax = 0x3E00;
        registers.bx = handle;
        dos::callInterrupt(0x21, registers);
    }
    dos::stayResident(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(residentParagraphs)), 0);
}
