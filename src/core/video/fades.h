#pragma once

// Palette fades: every DAC entry moves from the colours on the adapter
// toward a target by at most one step per component per pass, for a fixed
// 64 passes. A fade's length comes from its work alone.

#include <stdint.h>

#include "core/types.h"

namespace core {

// The pause after each entry write, in microseconds. With the reference
// PC's 1 us port accesses a fade (16,384 entry writes of four port writes,
// 768 reads at the start) lasts 16,384 x 29 us + 0.8 ms, about 0.48 s of
// emulated time: 34 frames.
constexpr uint32_t kFadeEntryPauseUs = 25;

void fadePalette(const Palette& target);
void fadeToBlack();

}  // namespace core
