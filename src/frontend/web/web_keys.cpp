/*
 * Turns a browser's key code into a key script name and lets scanCodesForKey supply the bytes for
 * it. Letters, digits and F1 to F10 get their names by pattern, and other keys from a table. A
 * code found in neither is passed on as an empty name.
 */
#include "frontend/web/web_keys.h"

#include <array>
#include <string>

#include "frontend/common/key_script.h"

namespace frontend {

namespace {

struct WebKey {
    std::string_view code;
    std::string_view name;  // as in a key script
};

constexpr std::array kWebKeys = {
    WebKey{"Enter", "enter"},         WebKey{"NumpadEnter", "kpenter"}, WebKey{"Escape", "esc"},
    WebKey{"Space", "space"},         WebKey{"Tab", "tab"},             WebKey{"Backspace", "backspace"},
    WebKey{"ArrowUp", "up"},          WebKey{"ArrowDown", "down"},      WebKey{"ArrowLeft", "left"},
    WebKey{"ArrowRight", "right"},    WebKey{"Home", "home"},           WebKey{"End", "end"},
    WebKey{"PageUp", "pgup"},         WebKey{"PageDown", "pgdn"},
};

// "KeyA".."KeyZ", "Digit0".."Digit9" and "F1".."F10" by their key script
// names: "a", "0", "f1".
std::string nameOfPatternedKey(std::string_view code) {
    // The length test makes the match exact: "KeyA" gives "a", while a longer code starting with
    // "Key" falls through.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return std::string(1, code[5]);
    }
    // "F11" and "F12" match neither form, so they get no name.
    if (code == "F10" || (code.size() == 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9')) {
        return "f" + std::string(code.substr(1));
    }
    return {};
}

}  // namespace

std::vector<uint8_t> setOneCodesOfWebKey(std::string_view code, bool released) {
    std::string name = nameOfPatternedKey(code);
    for (const WebKey& key : kWebKeys) {
        // The table is consulted only while there is no name, so a patterned name is never
        // replaced and the first match stands.
        if (name.empty() && key.code == code) {
            name = key.name;
        }
    }
    return scanCodesForKey(name, released);
}

}  // namespace frontend
