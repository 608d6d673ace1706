#pragma once

// Clear effects: how whatever stands on the screen disappears, before the
// screen image (the opening effect) and after Enter (the closing one).

#include <stdint.h>

#include "formats/presentation_options.h"

namespace core {

// A clear effect's kind is its option value (formats/presentation_options.h)
// minus 1.
enum class ClearKind : uint8_t {
    Dissolve = formats::kDissolve - 1,
    FadeOut = formats::kFadeOut - 1,
    ScrollOff = formats::kScrollOff - 1,
    SlideDown = formats::kSlideDown - 1,
    Fold = formats::kFold - 1,
};

// kind is the effect option's value minus 1; any other kind does nothing.
void runClearEffect(uint8_t kind);

// The closing white flash: fade to white, then to black, clear, and put
// back the palette found.
void closingWhiteFlash();

}  // namespace core
