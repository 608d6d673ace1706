/*
 * Times short waits with a counted loop whose speed is first measured against the BIOS tick.
 */
#include "dos/runtime/busy_wait.h"

#include "dos/runtime/real_mode.h"

namespace dos {
namespace {

uint32_t passesPerMillisecond = 1;

void spin(uint32_t passes) {
    for (uint32_t i = 0; i < passes; ++i) {
        // The empty asm keeps the compiler from removing the loop.
        asm volatile("");
    }
}

}  // namespace

void calibrateBusyWait() {
    constexpr uint32_t kChunk = 64;
    const uint16_t start = biosTicks();
    // Waiting for a change first makes the measured tick a whole one.
    while (biosTicks() == start) {
    }
    const uint16_t edge = biosTicks();
    uint32_t passes = 0;
    while (biosTicks() == edge) {
        spin(kChunk);
        passes += kChunk;
    }
    // One tick is 65,536 / 1,193,180 s = 54.925 ms = 2197 / 40 ms.
    passesPerMillisecond = passes / 2197 * 40 + passes % 2197 * 40 / 2197;
    if (passesPerMillisecond == 0) {
        passesPerMillisecond = 1;
    }
}

void busyWaitMicroseconds(uint32_t microseconds) {
    for (uint32_t ms = microseconds / 1000; ms > 0; --ms) {
        spin(passesPerMillisecond);
    }
    // At 2,000 passes a millisecond, 100 microseconds come to 200 passes.
    spin(microseconds % 1000 * passesPerMillisecond / 1000);
}

}  // namespace dos
