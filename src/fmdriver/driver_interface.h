#pragma once

// The FM music driver's interface as programs see it, shared by the
// emulated PC's resident driver and the DOS one.

#include <stdint.h>

namespace cmf {

constexpr uint16_t kDriverVersion = 0x0116;  // 1.22
constexpr uint16_t kDefaultClockPeriod = 18'643;  // about 64 Hz
constexpr uint16_t kDefaultSystemClockPeriod = 0xFFFF;
constexpr uint32_t kTimerInputHz = 1'193'180;
// Programs recognise the driver by "Sound" this far past its entry.
constexpr uint16_t kSignatureOffset = 0x115;
constexpr char kSignature[] = "Sound";
constexpr uint16_t kUnknownFunction = 0xFFFF;
// The interrupts the driver may take, the first free one.
constexpr uint8_t kFirstInterrupt = 0x80;
constexpr uint8_t kLastInterrupt = 0x8F;

// Timer period 0 counts as 65,536, as on the timer chip.
constexpr uint32_t effectivePeriod(uint16_t period) { return period == 0 ? 65'536u : period; }

}  // namespace cmf
