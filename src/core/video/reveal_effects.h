#pragma once

// Reveal effects: how the screen image comes up after the opening effect.

#include <stdint.h>

#include "core/types.h"
#include "formats/presentation_options.h"

namespace core {

// A reveal effect's kind is its option value (formats/presentation_options.h)
// minus 1.
enum class RevealKind : uint8_t {
    FadeIn = formats::kFadeIn - 1,
    RollIn = formats::kRollIn - 1,
    Unfold = formats::kUnfold - 1,
};

// kind is the reveal option's value minus 1; any other kind does nothing.
// The image is the effect's own copy.
void runRevealEffect(uint8_t kind, ScreenImage image);

}  // namespace core
