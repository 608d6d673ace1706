/*
 * Keeps the BIOS tick count in emulated memory. nextEventNs gives the time of the next tick, and
 * processEventsAt works through the ticks due, so a late call catches up.
 */
#include "pc/bios/bios_timer.h"

#include "formats/music_driver_interface.h"
#include "pc/bios/data_area.h"

namespace pc::bios {

namespace {

// The BIOS tick follows the timer chip's true input clock, not the rounded
// figure the music driver computes its rate with.
constexpr uint64_t kTimerInputHz = formats::driver::kTimerCrystalHz;
constexpr uint64_t kBiosTimerDivisor = 65'536;
constexpr uint32_t kTicksADay = 0x1800B0;

constexpr uint64_t timeOfTimerTick(uint64_t tick) {
    // Rounds up to a whole nanosecond; tick 1 comes at about 54.9 ms.
    return (tick * kBiosTimerDivisor * 1'000'000'000 + kTimerInputHz - 1) / kTimerInputHz;
}

}  // namespace

uint64_t BiosTimer::nextEventNs() const { return timeOfTimerTick(ticks_ + 1); }

void BiosTimer::processEventsAt(uint64_t nowNs) {
    while (nowNs >= nextEventNs()) {
        ++ticks_;
        // A masked tick has already moved ticks_ on, so it is dropped and not made up later.
        if (!pic_.lineEnabled(Pic::kTimerLine)) {
            continue;
        }
        const uint32_t count = static_cast<uint32_t>(memory_.read16(kTimerTicks)) |
                               (static_cast<uint32_t>(memory_.read16(kTimerTicks + 2)) << 16);
        // 0x1800AF + 1 reaches the limit and gives 0; a larger count found in memory also returns
        // to 0.
        const uint32_t next = count + 1 >= kTicksADay ? 0 : count + 1;
        if (next == 0) {
            memory_.write8(kTimerOverflow, 1);
        }
        memory_.write16(kTimerTicks, static_cast<uint16_t>(next & 0xFFFF));
        memory_.write16(kTimerTicks + 2, static_cast<uint16_t>(next >> 16));
    }
}

}  // namespace pc::bios
