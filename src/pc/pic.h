#pragma once

// The master interrupt controller, as far as the machine models it: the
// interrupt mask register (port 0x21; bit n masks IRQ n) and end-of-interrupt
// commands on port 0x20, which need no action since interrupts are delivered
// at once.

#include <cstdint>

namespace pc {

class Pic {
public:
    static constexpr uint8_t kTimerLine = 0;
    static constexpr uint8_t kKeyboardLine = 1;
    // The mask DOS leaves: timer, keyboard, cascade and floppy lines open.
    static constexpr uint8_t kPowerOnMask = 0xB8;

    uint8_t mask() const { return mask_; }
    void setMask(uint8_t mask) { mask_ = mask; }
    bool lineEnabled(uint8_t line) const { return (mask_ & (1u << line)) == 0; }

private:
    uint8_t mask_ = kPowerOnMask;
};

}  // namespace pc
