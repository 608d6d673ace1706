#pragma once

// The BIOS timer tick: channel 0 of the interval timer at its power-on
// divisor of 65,536 (1,193,182 / 65,536 = 18.2 ticks a second) raises IRQ 0,
// and the BIOS's handler counts the ticks in the data area (0040:006C), from
// 0 to 0x1800AF (a day) and then round to 0, setting the midnight flag
// (0040:0070). While the interrupt controller masks the line the count
// stands still.

#include <cstdint>

#include "pc/event_source.h"
#include "pc/memory.h"
#include "pc/pic.h"

namespace pc::bios {

class BiosTimer : public EventSource {
public:
    BiosTimer(Memory& memory, const Pic& pic) : memory_(memory), pic_(pic) {}

    uint64_t nextEventNs() const override;
    void processEventsAt(uint64_t nowNs) override;

private:
    Memory& memory_;
    const Pic& pic_;
    uint64_t ticks_ = 0;  // ticks of the timer since power-on, counted or not
};

}  // namespace pc::bios
