#include "frontend/common/key_script.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {
namespace {

using Codes = std::vector<uint8_t>;

// What one parsed event should hold. A plain key has a single make byte, an extended one has 0xE0
// before it; the break code sets bit 7 of the last byte, so 0x48 becomes 0xC8 for "up".
struct ExpectedEvent {
    std::string name;
    Codes makeCodes;
    Codes breakCodes;
    // The point timeNs counts from. Times with different bases cannot be compared with each other.
    KeyTimeBase base = KeyTimeBase::FromStart;
    uint64_t timeNs = 0;
};

constexpr KeyTimeBase kStart = KeyTimeBase::FromStart;
constexpr KeyTimeBase kWait = KeyTimeBase::FromFirstKeyboardRead;

struct ValidCase {
    // A view, so it must refer to text that outlives the case, as the string literals here do.
    std::string_view script;
    // In the order the parser must give them, with one entry for each press of a repeated key.
    std::vector<ExpectedEvent> events;
};

TEST(KeyScriptTest, ParsesValidScripts) {
    // A time is its whole seconds in nanoseconds plus the fraction filled out to nine digits, so
    // 0.25 gives 250'000'000. The "wait+" prefix changes the base and not the number. The keys
    // "enter" and "kpenter" share 0x1C and differ only by the 0xE0 prefix, so the full code lists
    // are compared.
    const ValidCase cases[] = {
        {"enter@1.5", {{"enter", {0x1C}, {0x9C}, kStart, 1'500'000'000}}},
        {"esc@0", {{"esc", {0x01}, {0x81}, kStart, 0}}},
        {"space@12", {{"space", {0x39}, {0xB9}, kStart, 12'000'000'000}}},
        {"kpenter@wait+0.25", {{"kpenter", {0xE0, 0x1C}, {0xE0, 0x9C}, kWait, 250'000'000}}},
        {"x@WAIT+3", {{"x", {0x2D}, {0xAD}, kWait, 3'000'000'000}}},
        {"a@wait+0", {{"a", {0x1E}, {0x9E}, kWait, 0}}},
        // Whitespace around events and around "@"; names in any case, kept
        // in lower case.
        {"  ESC @ 0 ,\tSpace@12 ",
         {{"esc", {0x01}, {0x81}, kStart, 0}, {"space", {0x39}, {0xB9}, kStart, 12'000'000'000}}},
        // Kept in the order written, not sorted.
        {"up@4,down@3,left@2,right@1",
         {{"up", {0xE0, 0x48}, {0xE0, 0xC8}, kStart, 4'000'000'000},
          {"down", {0xE0, 0x50}, {0xE0, 0xD0}, kStart, 3'000'000'000},
          {"left", {0xE0, 0x4B}, {0xE0, 0xCB}, kStart, 2'000'000'000},
          {"right", {0xE0, 0x4D}, {0xE0, 0xCD}, kStart, 1'000'000'000}}},
        {"tab@0.1,backspace@wait+0.2,f10@1",
         {{"tab", {0x0F}, {0x8F}, kStart, 100'000'000},
          {"backspace", {0x0E}, {0x8E}, kWait, 200'000'000},
          {"f10", {0x44}, {0xC4}, kStart, 1'000'000'000}}},
        // Nanosecond exactness, where binary floating point would round.
        {"q@0.000000001", {{"q", {0x10}, {0x90}, kStart, 1}}},
        {"m@0.3", {{"m", {0x32}, {0xB2}, kStart, 300'000'000}}},
        {"1@123.456789012", {{"1", {0x02}, {0x82}, kStart, 123'456'789'012}}},
        {"0@007.50", {{"0", {0x0B}, {0x8B}, kStart, 7'500'000'000}}},
        // The latest time allowed.
        {"f1@86400", {{"f1", {0x3B}, {0xBB}, kStart, 86'400'000'000'000}}},
        {"z@86400.000000000", {{"z", {0x2C}, {0xAC}, kStart, 86'400'000'000'000}}},
        {"home@1,end@2,pgup@3,pgdn@wait+4",
         {{"home", {0xE0, 0x47}, {0xE0, 0xC7}, kStart, 1'000'000'000},
          {"end", {0xE0, 0x4F}, {0xE0, 0xCF}, kStart, 2'000'000'000},
          {"pgup", {0xE0, 0x49}, {0xE0, 0xC9}, kStart, 3'000'000'000},
          {"pgdn", {0xE0, 0x51}, {0xE0, 0xD1}, kWait, 4'000'000'000}}},
        // KEY*N: N presses, 250 ms apart.
        {"down*3@wait+1",
         {{"down", {0xE0, 0x50}, {0xE0, 0xD0}, kWait, 1'000'000'000},
          {"down", {0xE0, 0x50}, {0xE0, 0xD0}, kWait, 1'250'000'000},
          {"down", {0xE0, 0x50}, {0xE0, 0xD0}, kWait, 1'500'000'000}}},
        {"PgDn * 1 @2", {{"pgdn", {0xE0, 0x51}, {0xE0, 0xD1}, kStart, 2'000'000'000}}},
        // The same key more than once.
        {"enter@1,enter@1",
         {{"enter", {0x1C}, {0x9C}, kStart, 1'000'000'000},
          {"enter", {0x1C}, {0x9C}, kStart, 1'000'000'000}}},
    };
    for (const ValidCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.script));
        KeyScript script;
        std::string error;
        ASSERT_TRUE(parseKeyScript(testCase.script, script, error)) << error;
        // Must stop the test on a mismatch, because the loop below indexes the parsed events by
        // the expected count and would read past the end of a shorter list.
        ASSERT_EQ(script.events.size(), testCase.events.size());
        for (size_t i = 0; i < testCase.events.size(); ++i) {
            SCOPED_TRACE(std::string("event ") + std::to_string(i));
            const KeyEvent& actual = script.events[i];
            const ExpectedEvent& expected = testCase.events[i];
            EXPECT_EQ(actual.name, expected.name);
            EXPECT_EQ(actual.makeCodes, expected.makeCodes);
            EXPECT_EQ(actual.breakCodes, expected.breakCodes);
            EXPECT_EQ(actual.base, expected.base);
            EXPECT_EQ(actual.timeNs, expected.timeNs);
        }
    }
}

struct BadCase {
    std::string_view script;
    // Looked up anywhere in the message, so a part of it is enough. An empty fragment would match
    // any message and prove nothing.
    std::string_view errorFragment;
};

TEST(KeyScriptTest, RejectsBadScriptsNamingTheEvent) {
    // The time is all that follows the first "@", so "enter@1@2" has the bad time "1@2". Spaces
    // inside a name or a number are kept and make it invalid. A minus sign has an error of its
    // own, while a plus sign counts as a malformed number unless it belongs to "wait+". Events are
    // numbered from 1, and a comma at either end leaves an empty event beside it.
    const BadCase cases[] = {
        {"", "empty key script"},
        {" \t ", "empty key script"},
        {"entr@1", "unknown key \"entr\" in \"entr@1\""},
        {"f11@1", "unknown key \"f11\" in \"f11@1\""},
        {"esc@1, kp enter@2", "unknown key \"kp enter\" in \"kp enter@2\""},
        {"enter", "missing \"@\" in \"enter\""},
        {"@1", "missing key in \"@1\""},
        {"enter@", "missing time in \"enter@\""},
        {"enter@wait+", "missing time in \"enter@wait+\""},
        {"enter@-1", "negative time in \"enter@-1\""},
        {"enter@wait+-0.5", "negative time in \"enter@wait+-0.5\""},
        {"enter@abc", "not a decimal number of seconds in \"enter@abc\""},
        {"enter@1.5s", "not a decimal number of seconds in \"enter@1.5s\""},
        {"enter@+1", "not a decimal number of seconds in \"enter@+1\""},
        {"enter@1e3", "not a decimal number of seconds in \"enter@1e3\""},
        {"enter@1.", "not a decimal number of seconds in \"enter@1.\""},
        {"enter@.5", "not a decimal number of seconds in \"enter@.5\""},
        {"enter@1.2.3", "not a decimal number of seconds in \"enter@1.2.3\""},
        {"enter@1 2", "not a decimal number of seconds in \"enter@1 2\""},
        {"enter@1@2", "not a decimal number of seconds in \"enter@1@2\""},
        {"enter@wait 1", "not a decimal number of seconds in \"enter@wait 1\""},
        {"enter@1.0000000001", "more than 9 decimal places in \"enter@1.0000000001\""},
        {"enter@86400.000000001", "above 86400 seconds in \"enter@86400.000000001\""},
        {"enter@86401", "above 86400 seconds in \"enter@86401\""},
        // Far past the range of a 64-bit count of nanoseconds.
        {"enter@99999999999999999999999", "above 86400 seconds"},
        {"enter@1,,esc@2", "empty event 2 in \"enter@1,,esc@2\""},
        {"enter@1,", "empty event 2"},
        {",enter@1", "empty event 1"},
        {"down*0@1", "the count after \"*\" is not a whole number from 1 to 10000 in \"down*0@1\""},
        {"down*10001@1", "not a whole number from 1 to 10000"},
        {"down*x@1", "not a whole number from 1 to 10000"},
        {"down*@1", "not a whole number from 1 to 10000"},
        {"down*-2@1", "not a whole number from 1 to 10000"},
        {"*2@1", "missing key in \"*2@1\""},
        // The first bad event is the one reported.
        {"esc@1,up@x,bogus@2", "in \"up@x\""},
    };
    for (const BadCase& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.script));
        KeyScript script;
        // Holds an event beforehand, at a time no case asks for, so that a parser which cleared or
        // extended the list before failing would show. The last case needs this most: its first
        // event is valid and must still not be added.
        script.events.push_back(KeyEvent{"esc", {0x01}, {0x81}, KeyTimeBase::FromStart, 7});
        std::string error;
        EXPECT_FALSE(parseKeyScript(testCase.script, script, error));
        EXPECT_NE(error.find(testCase.errorFragment), std::string::npos) << error;
        // A failed parse leaves the caller's script as it was.
        ASSERT_EQ(script.events.size(), 1u);
        EXPECT_EQ(script.events[0].timeNs, 7u);
    }
}

// One row of keys from left to right. The key at index i has the make code firstCode + i, so the
// order matters: "0" comes last in its row, at 0x02 + 9 = 0x0B.
struct KeyRow {
    std::string_view keys;
    uint8_t firstCode = 0;
};

// Every letter, digit and function key, checked against the physical
// layout: along each row of the keyboard, set 1 codes count up by one.
TEST(KeyScriptTest, LettersDigitsAndFunctionKeysFollowTheKeyboardRows) {
    const KeyRow rows[] = {
        {"1234567890", 0x02},
        {"qwertyuiop", 0x10},
        {"asdfghjkl", 0x1E},
        {"zxcvbnm", 0x2C},
    };
    size_t keysChecked = 0;
    for (const KeyRow& row : rows) {
        for (size_t i = 0; i < row.keys.size(); ++i) {
            const std::string name(1, row.keys[i]);
            SCOPED_TRACE(name);
            // For example, "p" has index 9 in its row, which gives 0x10 + 9 = 0x19 and the break
            // code 0x99.
            const uint8_t make = static_cast<uint8_t>(row.firstCode + i);
            // Both cases of a letter must give the same codes. For a digit toupper changes
            // nothing, so the same name is looked up twice.
            for (const std::string& spelling : {name, std::string(1, static_cast<char>(
                                                          std::toupper(row.keys[i])))}) {
                Codes makeCodes;
                Codes breakCodes;
                ASSERT_TRUE(scanCodesForKey(spelling, makeCodes, breakCodes)) << spelling;
                EXPECT_EQ(makeCodes, Codes{make});
                EXPECT_EQ(breakCodes, Codes{static_cast<uint8_t>(make | 0x80)});
            }
            // Counted once for each key, after both spellings, so the total is of keys and not of
            // lookups.
            ++keysChecked;
        }
    }
    // The codes of f1 to f10 run without a gap from 0x3B to 0x44. The range ends there because f11
    // is not a name the lookup knows.
    for (int number = 1; number <= 10; ++number) {
        const std::string name = std::string("f") + std::to_string(number);
        SCOPED_TRACE(name);
        const uint8_t make = static_cast<uint8_t>(0x3B + number - 1);
        Codes makeCodes;
        Codes breakCodes;
        ASSERT_TRUE(scanCodesForKey(name, makeCodes, breakCodes));
        EXPECT_EQ(makeCodes, Codes{make});
        EXPECT_EQ(breakCodes, Codes{static_cast<uint8_t>(make | 0x80)});
        ++keysChecked;
    }
    // Ten digits, 26 letters in rows of 10, 9 and 7, and ten function keys. A key dropped from the
    // end of a row would otherwise go unnoticed, since the rest of the row would still match.
    EXPECT_EQ(keysChecked, 46u);
}

TEST(KeyScriptTest, UnknownNamesGiveNoCodes) {
    // A name must match whole, with only its case left free. "esc " fails here although the parser
    // accepts "ESC @ 0", as trimming is the parser's work. "enterx" and "A1" begin with known
    // names and must not match on that alone.
    const std::string_view names[] = {"", "f0", "f11", "enterx", "kp enter", "esc ",
                                      "insert", "A1", "@"};
    for (const std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        // Filled beforehand to prove that a failed lookup empties both lists; lists that began
        // empty would pass even if the lookup never touched them.
        Codes makeCodes = {0x12};
        Codes breakCodes = {0x92};
        EXPECT_FALSE(scanCodesForKey(name, makeCodes, breakCodes));
        EXPECT_TRUE(makeCodes.empty());
        EXPECT_TRUE(breakCodes.empty());
    }
}

}  // namespace
}  // namespace frontend
