#pragma once

// The key script of the headless front end (the --keys option): which keys
// to press and when, written as comma-separated events KEY@TIME.
//
//   TIME is emulated seconds from the start of the run, as a plain decimal
//   ("0", "12", "1.5"), or "wait+SECONDS", counted from the first time the
//   program reads the keyboard port. Seconds have at most 9 decimal places
//   and at most 86400; they convert to nanoseconds exactly.
//   KEY is one of (case-insensitive): enter, kpenter (keypad Enter), esc,
//   space, tab, backspace, up, down, left, right, home, end, pgup, pgdn,
//   a-z, 0-9, f1-f10. KEY*N presses it N times (1-10000), 250 ms apart.
//
// Whitespace is allowed around each event and around its "@".
// Example: "space@wait+0.5, down*3@2, enter@3.25, esc@10".

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace frontend {

enum class KeyTimeBase { FromStart, FromFirstKeyboardRead };

struct KeyEvent {
    // The key's name in lower case, as listed above.
    std::string name;
    // Scan code set 1 bytes the keyboard sends on press and on release.
    std::vector<uint8_t> makeCodes;
    std::vector<uint8_t> breakCodes;
    KeyTimeBase base = KeyTimeBase::FromStart;
    uint64_t timeNs = 0;
};

struct KeyScript {
    // In the order written; the caller sorts them into time order.
    std::vector<KeyEvent> events;
};

// Parses a whole script. On success replaces `script`; on failure leaves it
// as it was and sets `error`, naming the offending event.
bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error);

// The scan code set 1 bytes of a key named as in a script (case-insensitive).
// Returns false, with both lists emptied, for an unknown name.
bool scanCodesForKey(std::string_view name, std::vector<uint8_t>& makeCodes,
                     std::vector<uint8_t>& breakCodes);
// The make codes of a named key, or its break codes; empty for an unknown
// (or empty) name.
std::vector<uint8_t> scanCodesForKey(std::string_view name, bool released);

}  // namespace frontend
