#pragma once

// What each access through the hardware-access contract costs in emulated
// time, for a reference PC: a 386-class machine with its VGA on the 8-bit ISA
// bus, where an I/O instruction takes about a microsecond and a video memory
// byte about as long. With these figures one palette fade (16,384 DAC entry
// writes of four port writes each, plus the player's 25 us pause per entry)
// lasts about 0.48 s, and a pass of the character dissolve over 2,000 cells
// 2-4 ms, so the dissolve is seen over some tens of frames.

#include <cstdint>

namespace pc {

struct CostTable {
    uint64_t portAccessNs = 1'000;
    uint64_t textByteAccessNs = 1'000;
    // Block copies, fills and moves go a word at a time.
    uint64_t textBlockByteNs = 500;
    uint64_t farByteReadNs = 200;
    uint64_t interruptCallNs = 2'000;
    // Extra time of a BIOS video mode set (register programming, clearing
    // and font loading).
    uint64_t modeSetNs = 2'000'000;
};

}  // namespace pc
