// The window's keys: SDL's scan codes as the PC keyboard's set-one make and
// break codes, and none for a key the PC keyboard does not have.

#include "frontend/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SdlKeys, HostKeysGiveTheirSetOneCodes) {
    using Codes = std::vector<uint8_t>;
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_RETURN, false), (Codes{0x1C}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_RETURN, true), (Codes{0x9C}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_KP_ENTER, false), (Codes{0xE0, 0x1C}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_KP_ENTER, true), (Codes{0xE0, 0x9C}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_A, false), (Codes{0x1E}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_Z, true), (Codes{0xAC}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_UP, false), (Codes{0xE0, 0x48}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_F10, false), (Codes{0x44}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_PAGEDOWN, false), (Codes{0xE0, 0x51}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_PAGEUP, true), (Codes{0xE0, 0xC9}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_HOME, false), (Codes{0xE0, 0x47}));
    EXPECT_EQ(frontend::setOneCodesOf(SDL_SCANCODE_END, false), (Codes{0xE0, 0x4F}));
    EXPECT_TRUE(frontend::setOneCodesOf(SDL_SCANCODE_APPLICATION, false).empty());
}

}  // namespace
