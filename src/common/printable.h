#pragma once

// A message as one line of a terminal: a control character in it (a file
// name may hold a newline or an escape) is shown as an escape sequence, so a
// message stays one line and cannot move the cursor or change colours.

#include <cstdio>
#include <string>

namespace common {

inline std::string printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += character;
        }
    }
    return shown;
}

}  // namespace common
