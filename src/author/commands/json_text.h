#pragma once

// Text as a JSON string: quoted, with quotes, backslashes and control
// characters escaped, and UTF-8 passed through as it is (JSON text is
// UTF-8), so a record's code page 437 glyphs read as themselves.

#include <cstdio>
#include <string>

namespace author {

inline std::string jsonQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            quoted += code;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace author
