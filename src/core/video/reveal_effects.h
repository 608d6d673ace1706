#pragma once

// Reveal effects: how the screen image comes up after the opening effect.

#include <stdint.h>

#include "core/types.h"

namespace core {

enum class RevealKind : uint8_t { FadeIn = 0, RollIn = 1, Unfold = 2 };

// kind is the reveal option's value minus 1; any other kind does nothing.
// The image is the effect's own copy.
void runRevealEffect(uint8_t kind, ScreenImage image);

}  // namespace core
