/*
 * Fades by stepping a working copy of the adapter's current colours toward a target and writing
 * every entry back on each pass.
 */
#include "core/video/fades.h"

#include "core/bytes.h"
#include "core/hw/hw.h"
#include "core/video/video_access.h"

namespace core {

namespace {

// DAC components run from 0 to 63, so the longest way, 63 steps, is done before the last pass.
constexpr uint8_t kFadePasses = 64;

}  // namespace

void fadePalette(const Palette& target) {
    Palette working;
    readPalette(working);
    for (uint8_t pass = 0; pass < kFadePasses; ++pass) {
        for (uint16_t entry = 0; entry < 256; ++entry) {
            uint8_t* w = &working.bytes[entry * 3];
            const uint8_t* t = &target.bytes[entry * 3];
            // All decreases first, then all increases: a component moves at
            // most one step a pass, never past its target.
            for (int component = 0; component < 3; ++component) {
                if (w[component] > t[component]) {
                    --w[component];
                }
            }
            for (int component = 0; component < 3; ++component) {
                if (w[component] < t[component]) {
                    ++w[component];
                }
            }
            // Written even when nothing changed, which keeps a fade's length independent of its
            // colours.
            setDacEntry(static_cast<uint8_t>(entry), w[0], w[1], w[2]);
            hw::busyWork(kFadeEntryPauseUs);
        }
    }
}

void fadeToBlack() {
    Palette black;
    fillBytes(black.bytes, 0, sizeof black.bytes);
    fadePalette(black);
}

}  // namespace core
