#pragma once

// The scan code set 1 bytes a PC keyboard sends for a key a browser reports,
// by its KeyboardEvent.code (the key's place on the keyboard, not the letter
// it types: "KeyA", "Enter", "NumpadEnter").

#include <cstdint>
#include <string_view>
#include <vector>

namespace frontend {

// Make or break codes of a key; empty for a key the PC keyboard lacks.
std::vector<uint8_t> setOneCodesOfWebKey(std::string_view code, bool released);

}  // namespace frontend
