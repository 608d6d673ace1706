#pragma once

// The closing message as the player stores it: each character ^ the mask ^
// the length, so that the plain text is in no built program.

#include <cstdint>
#include <string>

#include "core/player/closing_message.h"

namespace testing_support {

inline const std::string kClosingMessage =
    "Thank you for watching - this text-mode presentation was played by textshow.";

inline std::string maskedText(const std::string& text) {
    std::string bytes = text;
    for (char& c : bytes) {
        c = static_cast<char>(static_cast<uint8_t>(c) ^ core::messageMask ^ static_cast<uint8_t>(text.size()));
    }
    return bytes;
}

}  // namespace testing_support
