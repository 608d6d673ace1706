/*
 * Converts between emulated and wall time through one shared anchor pair, which start sets and
 * catchUp moves.
 */
#include "frontend/live/live_clock.h"

namespace frontend {

void LiveClock::start(uint64_t emulatedNs, WallClock::time_point wallNow) {
    anchorEmulatedNs_ = emulatedNs;
    anchorWall_ = wallNow;
}

LiveClock::WallClock::time_point LiveClock::wallTimeOf(uint64_t emulatedNs) const {
    // The unsigned difference wraps for a time before the anchor, and the signed cast turns it
    // negative: 5 against an anchor of 8 gives -3.
    const auto sinceAnchor = std::chrono::nanoseconds(static_cast<int64_t>(emulatedNs - anchorEmulatedNs_));
    return anchorWall_ + std::chrono::duration_cast<WallClock::duration>(sinceAnchor);
}

uint64_t LiveClock::emulatedTimeAt(WallClock::time_point wall) const {
    if (wall <= anchorWall_) {
        return anchorEmulatedNs_;
    }
    const auto sinceAnchor = std::chrono::duration_cast<std::chrono::nanoseconds>(wall - anchorWall_);
    return anchorEmulatedNs_ + static_cast<uint64_t>(sinceAnchor.count());
}

bool LiveClock::catchUp(uint64_t emulatedNs, WallClock::time_point wallNow) {
    // Exactly 250 ms late still keeps the anchor.
    if (wallNow - wallTimeOf(emulatedNs) <= kMaxLag) {
        return false;
    }
    start(emulatedNs, wallNow);
    return true;
}

}  // namespace frontend
