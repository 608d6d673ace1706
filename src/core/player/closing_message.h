#pragma once

// The closing message: one line that slides in from the left along the top
// row of a freshly reset text screen and out to the right. The program
// carries it masked.

#include <stdint.h>

#include "core/types.h"

namespace core {

// The mask of the stored message: each character is stored as
// character ^ messageMask ^ length.
constexpr uint8_t messageMask = 0x5A;

extern const ShortString storedClosingMessage;
// The unmasked copy the slide works on.
extern ShortString closingMessage;

// Masks or unmasks in place (the operation is its own inverse).
void unmaskText(ShortString& text);
void runClosingMessage();

}  // namespace core
