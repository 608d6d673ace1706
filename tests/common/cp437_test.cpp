/*
 * Checks the conversion between CP437 codes and Unicode characters in both directions, and the
 * decoding of UTF-8 into code points. A round trip over the 256 codes shows that the two
 * directions agree, and a list of known pairs shows that they agree on the right characters.
 * Characters outside the code page and malformed UTF-8 must be refused.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

static_assert(common::cp437ToUnicode(0xDB) == U'\u2588', "the table is usable at compile time");

TEST(Cp437, EveryCodeRoundTrips) {
    // The counter is wider than a code because a uint8_t would wrap from 255 to 0 and the loop
    // would not end. The round trip also rules out duplicates: if two codes gave one character,
    // one of them would not come back.
    for (unsigned code = 0; code < 256; ++code) {
        const char32_t character = common::cp437ToUnicode(static_cast<uint8_t>(code));
        const std::optional<uint8_t> back = common::unicodeToCp437(character);
        ASSERT_TRUE(back.has_value()) << "code " << code;
        EXPECT_EQ(*back, code) << "code " << code;
    }
}

struct KnownCharacter {
    uint8_t code;
    char32_t character;
};

TEST(Cp437, KnownCharactersMapBothWays) {
    constexpr KnownCharacter kCases[] = {
        {0x00, U'\u0000'},                                   // Blank, with no picture of its own.
        {0x01, U'\u263A'},                                   // ☺
        {0x0F, U'\u263C'},                                   // ☼
        {0x20, U' '},      {0x41, U'A'}, {0x7F, U'\u2302'},  // ⌂
        {0xB0, U'\u2591'},                                   // ░
        {0xC9, U'\u2554'},                                   // ╔
        {0xDB, U'\u2588'},                                   // █
        {0xE1, U'\u00DF'},                                   // ß
        {0xFA, U'\u00B7'},                                   // ·
        {0xFF, U'\u00A0'},                                   // No-break space.
    };
    for (const KnownCharacter& known : kCases) {
        EXPECT_EQ(common::cp437ToUnicode(known.code), known.character) << "code " << int{known.code};
        // An empty optional compares unequal to a code, so a missing mapping fails here without a
        // separate has_value check.
        EXPECT_EQ(common::unicodeToCp437(known.character), known.code) << "code " << int{known.code};
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
    constexpr char32_t kCases[] = {
        U'\t',      // A control code; 0x09 is drawn as a circle, not a tab.
        U'\u00D7',  // ×
        U'\u2713',  // ✓
        U'\u03B2',  // β (0xE1 is ß)
        U'\uFFFD', U'\U0001F600',
    };
    for (const char32_t character : kCases) {
        EXPECT_FALSE(common::unicodeToCp437(character).has_value())
            << "U+" << std::hex << static_cast<uint32_t>(character);
    }
}

struct Utf8Case {
    std::string_view name;
    std::string_view text;
    bool valid;
    std::u32string_view decoded;
};

TEST(Utf8, DecodesWellFormedTextAndRefusesMalformed) {
    // The refused sequences include ones whose bits would give a value: C0 80 would be 0 in two
    // bytes, ED A0 80 the surrogate U+D800, and F4 90 80 80 0x110000, one past the last code
    // point. A valid example is C3 9F: 3 * 64 + 0x1F = 0xDF.
    const Utf8Case kCases[] = {
        {"empty", "", true, U""},
        {"ascii", "ab", true, U"ab"},
        {"two bytes", "\xC3\x9F", true, U"\u00DF"},
        {"three bytes", "\xE2\x95\x94x", true, U"\u2554x"},
        {"four bytes", "\xF0\x9F\x98\x80", true, U"\U0001F600"},
        {"largest", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF"},
        {"stray continuation", "a\x80", false, U""},
        {"overlong two bytes", "\xC0\x80", false, U""},
        {"overlong three bytes", "\xE0\x80\x80", false, U""},
        {"overlong four bytes", "\xF0\x80\x80\x80", false, U""},
        {"surrogate", "\xED\xA0\x80", false, U""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, U""},
        {"cut short", "\xE2\x95", false, U""},
        {"cut short at the end", "ab\xC3", false, U""},
        {"bad continuation", "\xC3\x28", false, U""},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, U""},
    };
    for (const Utf8Case& testCase : kCases) {
        // Starts with text in it, so the "empty" case passes only if decoding replaces what was
        // there. After a refusal the content is left unchecked, and callers should not rely on it.
        std::u32string decoded = U"left over";
        EXPECT_EQ(common::decodeUtf8(testCase.text, decoded), testCase.valid) << testCase.name;
        if (testCase.valid) {
            EXPECT_EQ(decoded, testCase.decoded) << testCase.name;
        }
    }
}

}  // namespace
