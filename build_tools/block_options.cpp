/*
 * Turns comma-separated decimal text into option bytes in one pass from left to right, storing
 * each number as soon as it passes its checks. A failure therefore leaves the numbers before it
 * already in the caller's options.
 */
#include "build_tools/block_options.h"

#include <algorithm>

namespace build_tools {

bool parseBlockOptions(std::string_view text, common::BlockOptions& options, std::string& error) {
    size_t index = 0;
    size_t position = 0;
    while (true) {
        const size_t end = std::min(text.find(',', position), text.size());
        const std::string_view field = text.substr(position, end - position);
        // Tested before the field is read, so a surplus field never indexes past the array.
        if (index == options.size()) {
            error = "options: expected " + std::to_string(options.size()) + " numbers, got more";
            return false;
        }
        // Three digits at most keep the value within 999, so the sum below cannot overflow.
        if (field.empty() || field.size() > 3 || field.find_first_not_of("0123456789") != std::string_view::npos) {
            error = "options: option " + std::to_string(index + 1) + " (\"" + std::string(field) +
                    "\") is not a number 0-255";
            return false;
        }
        unsigned value = 0;
        for (const char digit : field) {
            value = value * 10 + static_cast<unsigned>(digit - '0');
        }
        if (value > 255) {
            error = "options: option " + std::to_string(index + 1) + " (" + std::to_string(value) +
                    ") is not a number 0-255";
            return false;
        }
        options[index++] = static_cast<uint8_t>(value);
        if (end == text.size()) {
            break;
        }
        // After a trailing comma this equals the text's size, still valid for substr, and the next
        // field is empty.
        position = end + 1;
    }
    if (index != options.size()) {
        error = "options: expected " + std::to_string(options.size()) + " numbers, got " + std::to_string(index);
        return false;
    }
    return true;
}

}  // namespace build_tools
