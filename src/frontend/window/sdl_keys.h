#pragma once

// The scan code set 1 bytes a PC keyboard sends for a key the host reports
// through SDL (by its position on the keyboard, not the letter it types).

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace frontend {

// Make or break codes of a key; empty for a key the PC keyboard lacks.
std::vector<uint8_t> setOneCodesOf(SDL_Scancode key, bool released);

}  // namespace frontend
