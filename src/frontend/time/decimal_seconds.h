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

// Whether "wait" alone names the first read of the keyboard itself.
enum class BareWait { Refused, Allowed };

// A time counted from the start ("SECONDS") or from the program's first
// read of the keyboard ("wait+SECONDS", "wait" in any case), as key scripts
// and screenshots write it: `fromWait` says which. On failure sets `reason`.
bool parseEventTime(std::string_view text, BareWait bareWait, bool& fromWait, uint64_t& timeNs, std::string& reason);

}  // namespace frontend
