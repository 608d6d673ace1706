#pragma once

// The emulated VGA BIOS video service (INT 10h): mode set for modes 3 and
// 0x13, cursor shape and position, display page, scroll up, user font load,
// and reading the current mode. Side effects as a VGA BIOS has them: a mode
// set reloads registers, DAC, font and BIOS data area fields and clears video
// memory; a font load with recalculation resizes the character cells.

#include <cstdint>
#include <functional>

#include "core/hw/register_set.h"
#include "pc/cost_table.h"
#include "pc/memory.h"
#include "pc/vga/vga.h"

namespace pc::bios {

class VideoBios {
public:
    using SpendTime = std::function<void(uint64_t ns)>;
    VideoBios(Memory& memory, vga::Vga& vga, const CostTable& costs, SpendTime spendTime);

    void handleInterrupt(hw::RegisterSet& registers);
    // Returns false for a mode this BIOS does not set.
    bool setMode(uint8_t mode, vga::ModeSetMemory memoryAction);
    void setCursorPosition(uint8_t page, uint8_t row, uint8_t column);

private:
    void setCursorShape(uint16_t shape);
    void selectPage(uint8_t page);
    void scrollUp(uint8_t lines, uint8_t fillAttribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
    void loadUserFont(const hw::RegisterSet& registers, bool recalculate);
    void updateCursorLocation();

    Memory& memory_;
    vga::Vga& vga_;
    const CostTable& costs_;
    SpendTime spendTime_;
};

}  // namespace pc::bios
