#pragma once

// The resident FM music driver's interface as programs see it: where it is
// found, the functions it takes (in BX, through its interrupt), and the
// clock it runs on. The player, the emulated PC's resident driver and the
// DOS one all use it. Freestanding: it includes nothing but <stdint.h>.

#include <stdint.h>

namespace formats::driver {

// The driver functions, by their number in BX.
enum class DriverFunction : uint16_t {
    GetVersion = 0,
    SetStatusAddress = 1,
    SetInstrumentTable = 2,
    SetSystemClockRate = 3,
    SetClockRate = 4,
    SetTranspose = 5,
    PlayMusic = 6,
    StopMusic = 7,
    ResetDriver = 8,
    PauseMusic = 9,
    ResumeMusic = 10,
};
constexpr uint16_t functionNumber(DriverFunction function) { return static_cast<uint16_t>(function); }

// What the driver answers in AX to a function it does not have.
constexpr uint16_t kUnknownFunction = 0xFFFF;

constexpr uint16_t kDriverVersion = 0x0116;  // 1.22

// Programs recognise the driver by "Sound" this far past its entry; the
// player also looks at the second place some versions of the driver use.
constexpr char kSignature[] = "Sound";
constexpr uint16_t kSignatureOffset = 0x115;
constexpr uint16_t kOtherSignatureOffset = 0x1FE;

// The interrupts the driver may take; it takes the first free one.
constexpr uint8_t kFirstInterrupt = 0x80;
constexpr uint8_t kLastInterrupt = 0x8F;

// The timer chip's input clock as the driver and the programs that set its
// rate compute with it: 1,193,180 Hz, the rounded figure of the PC's
// documentation. The chip's true rate is 14.31818 MHz / 12, 1,193,181.8 Hz,
// which the emulated BIOS's 18.2 Hz tick follows (kTimerCrystalHz, rounded).
constexpr uint32_t kTimerInputHz = 1'193'180;
constexpr uint32_t kTimerCrystalHz = 1'193'182;

constexpr uint16_t kDefaultClockPeriod = 18'643;  // about 64 Hz
constexpr uint16_t kDefaultSystemClockPeriod = 0xFFFF;

// Timer period 0 counts as 65,536, as on the timer chip.
constexpr uint32_t effectivePeriod(uint16_t period) { return period == 0 ? 65'536u : period; }

}  // namespace formats::driver
