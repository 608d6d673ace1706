#pragma once

// The OPL2 (YM3812) of an AdLib or Sound Blaster, at its address port 0x388
// and data port 0x389.

#include <stdint.h>

namespace dos::opl2 {

// Waits after each write as the chip needs: 3.3 us after the address and
// 23 us after the data, timed by reads of the status port (each takes
// about 0.84 us on the ISA bus), as the AdLib documentation gives.
void writeRegister(uint8_t reg, uint8_t value);
// The AdLib detection: timer 1 started, its overflow seen in the status.
// Needs the busy-wait calibrated.
bool present();

}  // namespace dos::opl2
