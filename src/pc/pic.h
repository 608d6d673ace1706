#pragma once

// The master interrupt controller, as far as the machine models it: the
// interrupt mask register (port 0x21; bit n masks IRQ n) and end-of-interrupt
// commands on port 0x20, which need no action since interrupts are delivered
// at once.

#include <cstdint>
#include <functional>
#include <utility>

#include "pc/port_map.h"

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

    // Registers the command (0x20) and mask (0x21) ports. `maskChanged` runs
    // after each mask write: an interrupt it lets through is delivered then.
    void registerPorts(PortMap& ports, std::function<void()> maskChanged) {
        PortHandlers command;
        command.read = [](uint16_t) -> uint8_t { return 0x00; };
        command.write = [](uint16_t, uint8_t) {};  // end of interrupt: delivery is at once
        ports.add(0x20, 0x20, std::move(command));
        PortHandlers mask;
        mask.read = [this](uint16_t) { return mask_; };
        mask.write = [this, maskChanged = std::move(maskChanged)](uint16_t, uint8_t value) {
            mask_ = value;
            maskChanged();
        };
        mask.writeMovesEvents = true;
        ports.add(0x21, 0x21, std::move(mask));
    }

private:
    uint8_t mask_ = kPowerOnMask;
};

}  // namespace pc
