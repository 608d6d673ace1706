/*
 * Turns an SDL scancode into a key script name and lets scanCodesForKey supply the bytes for it.
 * Letters are named by arithmetic and other keys by a table search. Scancodes stand for places on
 * the keyboard, so the host's layout does not change the result.
 */
#include "frontend/window/sdl_keys.h"

#include <array>
#include <string_view>

#include "frontend/common/key_script.h"

namespace frontend {

namespace {

struct HostKey {
    SDL_Scancode scancode;
    std::string_view name;  // as in a key script
};

// Digits are listed one by one because SDL numbers 0 after 9, so an offset from '0' would not
// work.
constexpr std::array kHostKeys = {
    HostKey{SDL_SCANCODE_RETURN, "enter"},
    HostKey{SDL_SCANCODE_KP_ENTER, "kpenter"},
    HostKey{SDL_SCANCODE_ESCAPE, "esc"},
    HostKey{SDL_SCANCODE_SPACE, "space"},
    HostKey{SDL_SCANCODE_TAB, "tab"},
    HostKey{SDL_SCANCODE_BACKSPACE, "backspace"},
    HostKey{SDL_SCANCODE_UP, "up"},
    HostKey{SDL_SCANCODE_DOWN, "down"},
    HostKey{SDL_SCANCODE_LEFT, "left"},
    HostKey{SDL_SCANCODE_RIGHT, "right"},
    HostKey{SDL_SCANCODE_HOME, "home"},
    HostKey{SDL_SCANCODE_END, "end"},
    HostKey{SDL_SCANCODE_PAGEUP, "pgup"},
    HostKey{SDL_SCANCODE_PAGEDOWN, "pgdn"},
    HostKey{SDL_SCANCODE_1, "1"}, HostKey{SDL_SCANCODE_2, "2"}, HostKey{SDL_SCANCODE_3, "3"},
    HostKey{SDL_SCANCODE_4, "4"}, HostKey{SDL_SCANCODE_5, "5"}, HostKey{SDL_SCANCODE_6, "6"},
    HostKey{SDL_SCANCODE_7, "7"}, HostKey{SDL_SCANCODE_8, "8"}, HostKey{SDL_SCANCODE_9, "9"},
    HostKey{SDL_SCANCODE_0, "0"},
    HostKey{SDL_SCANCODE_F1, "f1"}, HostKey{SDL_SCANCODE_F2, "f2"}, HostKey{SDL_SCANCODE_F3, "f3"},
    HostKey{SDL_SCANCODE_F4, "f4"}, HostKey{SDL_SCANCODE_F5, "f5"}, HostKey{SDL_SCANCODE_F6, "f6"},
    HostKey{SDL_SCANCODE_F7, "f7"}, HostKey{SDL_SCANCODE_F8, "f8"}, HostKey{SDL_SCANCODE_F9, "f9"},
    HostKey{SDL_SCANCODE_F10, "f10"},
};

}  // namespace

std::vector<uint8_t> setOneCodesOf(SDL_Scancode key, bool released) {
    std::string name;
    // SDL numbers A to Z without gaps, so the distance from A picks the letter: SDL_SCANCODE_C is
    // 2 further on and gives "c".
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        name = static_cast<char>('a' + (key - SDL_SCANCODE_A));
    } else {
        for (const HostKey& host : kHostKeys) {
            if (host.scancode == key) {
                name = host.name;
                break;
            }
        }
    }
    // A key that is neither a letter nor in the table arrives here with an empty name.
    return scanCodesForKey(name, released);
}

}  // namespace frontend
