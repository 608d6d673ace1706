#pragma once

// The emulated clock held to the wall clock, for a person watching: emulated
// time T is due at the wall time anchor + (T - anchor's emulated time). When
// the host falls far behind (a stall, the process stopped and continued),
// the anchor moves, so the emulation does not race to catch up.

#include <chrono>
#include <cstdint>

namespace frontend {

class LiveClock {
public:
    using WallClock = std::chrono::steady_clock;
    // The most the emulation may lag the wall clock before the anchor moves.
    static constexpr std::chrono::milliseconds kMaxLag{250};

    void start(uint64_t emulatedNs, WallClock::time_point wallNow);
    WallClock::time_point wallTimeOf(uint64_t emulatedNs) const;
    // The emulated time due at `wall` (the anchor's, for a wall time before it).
    uint64_t emulatedTimeAt(WallClock::time_point wall) const;
    // Moves the anchor when emulated time `emulatedNs`, reached at `wallNow`,
    // is more than kMaxLag late. Returns whether it moved.
    bool catchUp(uint64_t emulatedNs, WallClock::time_point wallNow);

private:
    WallClock::time_point anchorWall_{};
    uint64_t anchorEmulatedNs_ = 0;
};

}  // namespace frontend
