// The browser's key codes as the PC keyboard's scan codes.

#include <gtest/gtest.h>

#include <vector>

#include "frontend/web/web_keys.h"

namespace {

// Each code is looked up twice, as a press and as a release. A release is the make code with 80
// hex added, behind the same E0 where there is one: ArrowUp goes from E0 48 to E0 C8.
TEST(WebKeys, BrowserKeyCodesSendTheKeyboardsScanCodes) {
    const struct Case {
        const char* code;
        // Both lists are empty for a code without a key: the lookup must then give no bytes at
        // all, not a lone E0.
        std::vector<uint8_t> make;
        std::vector<uint8_t> release;
    } cases[] = {
        {"Enter", {0x1C}, {0x9C}},
        {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
        {"Space", {0x39}, {0xB9}},
        {"KeyA", {0x1E}, {0x9E}},
        {"KeyZ", {0x2C}, {0xAC}},
        {"Digit1", {0x02}, {0x82}},
        {"Digit0", {0x0B}, {0x8B}},
        {"F1", {0x3B}, {0xBB}},
        {"F10", {0x44}, {0xC4}},
        {"ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
        {"PageDown", {0xE0, 0x51}, {0xE0, 0xD1}},
        {"PageUp", {0xE0, 0x49}, {0xE0, 0xC9}},
        {"Home", {0xE0, 0x47}, {0xE0, 0xC7}},
        {"End", {0xE0, 0x4F}, {0xE0, 0xCF}},
        // Keys the presentation's keyboard lacks, and codes that only look
        // like the patterned ones.
        {"F11", {}, {}},
        {"F0", {}, {}},
        {"Keya", {}, {}},
        {"KeyAB", {}, {}},
        {"Digit", {}, {}},
        {"IntlBackslash", {}, {}},
        {"", {}, {}},
    };
    for (const Case& test : cases) {
        // Names the browser code in a failure, since the byte lists alone would not tell which row
        // it was.
        SCOPED_TRACE(test.code);
        EXPECT_EQ(frontend::setOneCodesOfWebKey(test.code, false), test.make);
        EXPECT_EQ(frontend::setOneCodesOfWebKey(test.code, true), test.release);
    }
}

}  // namespace
