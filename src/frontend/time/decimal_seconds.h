#pragma once

// Emulated times as the command line writes them (a key's time in the key
// script, a screenshot's): decimal seconds, read exactly as nanoseconds.

#include <stdint.h>

#include <string>
#include <string_view>

namespace frontend {

// Converts decimal seconds ("12", "1.5", "0.000000001", at most 86400)
// to nanoseconds exactly. On failure sets `reason` to why.
bool parseSeconds(std::string_view text, uint64_t& timeNs, std::string& reason);

}  // namespace frontend
