#pragma once

// The BIOS keyboard handler's type-ahead buffer in the BIOS data area: a
// ring of 16 words (scan code, character) between head and tail pointers.

#include <cstdint>
#include <optional>

#include "pc/memory.h"

namespace pc::bios {

void resetKeyboardBuffer(Memory& memory);
void flushKeyboardBuffer(Memory& memory);
// What the BIOS keyboard interrupt does with a scan code byte: make codes of
// keys with a character (or a known extended key) go into the buffer; break
// codes and prefixes do not.
void storeScanCode(Memory& memory, uint8_t scanCode);
std::optional<uint16_t> takeKey(Memory& memory);
bool keyBufferEmpty(const Memory& memory);

}  // namespace pc::bios
