/*
 * Turns the text of a key script into a list of key presses, each with its scan codes and a time
 * in nanoseconds. parseKeyScript cuts the text at commas and hands each trimmed piece to
 * parseEvent, which splits it at the "@", takes a repeat count off the key, looks the key up in
 * the code table and has the time parsed. Events collect in a local script that replaces the
 * caller's only once the last piece has parsed, so a failure halfway changes nothing but the error
 * text. Names are compared in lower case throughout.
 */
#include "frontend/common/key_script.h"

#include <array>
#include <charconv>
#include <utility>

#include "frontend/time/decimal_seconds.h"

namespace frontend {
namespace {

// Keys whose codes are sent after the 0xE0 prefix byte: on the 101-key
// keyboard these are the keys added beside the original ones (the grey
// cursor keys, the keypad's Enter), which share the base code with an
// older key and are told apart by the prefix.
enum class ScanPrefix { None, Extended };

constexpr uint8_t kExtendedPrefix = 0xE0;
// A key's break code is its make code with the top bit set.
constexpr uint8_t kBreakBit = 0x80;

// One row of the key table. The name has to be in lower case, because the lookup lowers only the
// name it is asked for. The code is the make code without its prefix; the break code is derived
// from it and has no entry of its own.
struct KeyCode {
    std::string_view name;
    ScanPrefix prefix = ScanPrefix::None;
    uint8_t code = 0;
};

// Make codes of scan code set 1, the set the PC keyboard controller hands
// to software on port 0x60 (IBM PC AT Technical Reference, keyboard scan
// codes; the 0xE0 codes are those of the 101/102-key keyboard).
constexpr std::array kKeyCodes = {
    KeyCode{"esc", ScanPrefix::None, 0x01},
    KeyCode{"1", ScanPrefix::None, 0x02},
    KeyCode{"2", ScanPrefix::None, 0x03},
    KeyCode{"3", ScanPrefix::None, 0x04},
    KeyCode{"4", ScanPrefix::None, 0x05},
    KeyCode{"5", ScanPrefix::None, 0x06},
    KeyCode{"6", ScanPrefix::None, 0x07},
    KeyCode{"7", ScanPrefix::None, 0x08},
    KeyCode{"8", ScanPrefix::None, 0x09},
    KeyCode{"9", ScanPrefix::None, 0x0A},
    KeyCode{"0", ScanPrefix::None, 0x0B},
    KeyCode{"backspace", ScanPrefix::None, 0x0E},
    KeyCode{"tab", ScanPrefix::None, 0x0F},
    KeyCode{"q", ScanPrefix::None, 0x10},
    KeyCode{"w", ScanPrefix::None, 0x11},
    KeyCode{"e", ScanPrefix::None, 0x12},
    KeyCode{"r", ScanPrefix::None, 0x13},
    KeyCode{"t", ScanPrefix::None, 0x14},
    KeyCode{"y", ScanPrefix::None, 0x15},
    KeyCode{"u", ScanPrefix::None, 0x16},
    KeyCode{"i", ScanPrefix::None, 0x17},
    KeyCode{"o", ScanPrefix::None, 0x18},
    KeyCode{"p", ScanPrefix::None, 0x19},
    KeyCode{"enter", ScanPrefix::None, 0x1C},
    KeyCode{"a", ScanPrefix::None, 0x1E},
    KeyCode{"s", ScanPrefix::None, 0x1F},
    KeyCode{"d", ScanPrefix::None, 0x20},
    KeyCode{"f", ScanPrefix::None, 0x21},
    KeyCode{"g", ScanPrefix::None, 0x22},
    KeyCode{"h", ScanPrefix::None, 0x23},
    KeyCode{"j", ScanPrefix::None, 0x24},
    KeyCode{"k", ScanPrefix::None, 0x25},
    KeyCode{"l", ScanPrefix::None, 0x26},
    KeyCode{"z", ScanPrefix::None, 0x2C},
    KeyCode{"x", ScanPrefix::None, 0x2D},
    KeyCode{"c", ScanPrefix::None, 0x2E},
    KeyCode{"v", ScanPrefix::None, 0x2F},
    KeyCode{"b", ScanPrefix::None, 0x30},
    KeyCode{"n", ScanPrefix::None, 0x31},
    KeyCode{"m", ScanPrefix::None, 0x32},
    KeyCode{"space", ScanPrefix::None, 0x39},
    KeyCode{"f1", ScanPrefix::None, 0x3B},
    KeyCode{"f2", ScanPrefix::None, 0x3C},
    KeyCode{"f3", ScanPrefix::None, 0x3D},
    KeyCode{"f4", ScanPrefix::None, 0x3E},
    KeyCode{"f5", ScanPrefix::None, 0x3F},
    KeyCode{"f6", ScanPrefix::None, 0x40},
    KeyCode{"f7", ScanPrefix::None, 0x41},
    KeyCode{"f8", ScanPrefix::None, 0x42},
    KeyCode{"f9", ScanPrefix::None, 0x43},
    KeyCode{"f10", ScanPrefix::None, 0x44},
    KeyCode{"kpenter", ScanPrefix::Extended, 0x1C},
    KeyCode{"up", ScanPrefix::Extended, 0x48},
    KeyCode{"left", ScanPrefix::Extended, 0x4B},
    KeyCode{"right", ScanPrefix::Extended, 0x4D},
    KeyCode{"down", ScanPrefix::Extended, 0x50},
    KeyCode{"home", ScanPrefix::Extended, 0x47},
    KeyCode{"pgup", ScanPrefix::Extended, 0x49},
    KeyCode{"end", ScanPrefix::Extended, 0x4F},
    KeyCode{"pgdn", ScanPrefix::Extended, 0x51},
};

// KEY*N presses the key N times, a press every 250 ms.
constexpr uint64_t kRepeatPeriodNs = 250'000'000;
// Bounds how many events a single item can add to the script. The last of 10,000 presses falls
// 9,999 * 250 ms = 2,499.75 s after the first.
constexpr uint32_t kMostRepeats = 10'000;

// Line ends count as whitespace, so a script may be spread over several lines around its commas.
constexpr std::string_view kWhitespace = " \t\r\n";

// Puts text in double quotes, for an error message.
std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

// The result is a view into the same characters, not a copy, so it is valid only as long as the
// text it came from. Text of whitespace alone gives an empty view.
std::string_view trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    // This search cannot fail, since a character that is not whitespace was found above. For " up
    // " the first is at 1 and the last at 2, which gives a length of 2.
    const size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

// Changes A to Z only and ignores the locale; other bytes, such as those of UTF-8 text, pass
// through unchanged.
char toLowerAscii(char character) {
    if (character >= 'A' && character <= 'Z') {
        return static_cast<char>(character - 'A' + 'a');
    }
    return character;
}

std::string toLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& character : lower) {
        character = toLowerAscii(character);
    }
    return lower;
}

// The N of a KEY*N, taken off the key's name; 1 without one.
bool takeRepeats(std::string_view& keyName, uint32_t& repeats, const std::string& quotedItem, std::string& error) {
    repeats = 1;
    const size_t star = keyName.find('*');
    if (star == std::string_view::npos) {
        return true;
    }
    // The count is cut out before keyName is shortened, because both come from the same view and
    // the position of the star refers to the uncut one. Both sides are trimmed, so "down * 3"
    // gives "down" and "3".
    const std::string_view count = trim(keyName.substr(star + 1));
    keyName = trim(keyName.substr(0, star));
    uint32_t value = 0;
    // from_chars takes no leading sign or space and reports a number too large for 32 bits as a
    // failure. It stops without failing at the first character that is not a digit, so the test of
    // the end pointer is what refuses "3x" or a second star as in "down*2*3".
    const auto [end, failure] = std::from_chars(count.data(), count.data() + count.size(), value);
    if (count.empty() || failure != std::errc{} || end != count.data() + count.size() || value == 0 ||
        value > kMostRepeats) {
        error = "the count after \"*\" is not a whole number from 1 to " + std::to_string(kMostRepeats) + " in " +
                quotedItem;
        return false;
    }
    repeats = value;
    return true;
}

// Parses one trimmed, non-empty event; a KEY*N event gives N.
bool parseEvent(std::string_view item, std::vector<KeyEvent>& events, std::string& error) {
    KeyEvent event;
    const std::string quotedItem = quoted(item);
    // The first "@" divides the item; a later one stays in the time text.
    const size_t at = item.find('@');
    if (at == std::string_view::npos) {
        error = "missing \"@\" in " + quotedItem;
        return false;
    }
    std::string_view keyName = trim(item.substr(0, at));
    std::string_view timeText = trim(item.substr(at + 1));
    uint32_t repeats = 1;
    // The count has to come off before the lookup, as the table knows "down" but not "down*3". An
    // item such as "*3@1" passes this step with an empty key name and is refused by the next test.
    if (!takeRepeats(keyName, repeats, quotedItem, error)) {
        return false;
    }
    if (keyName.empty()) {
        error = "missing key in " + quotedItem;
        return false;
    }
    if (!scanCodesForKey(keyName, event.makeCodes, event.breakCodes)) {
        error = std::string("unknown key ") + quoted(keyName) + " in " + quotedItem;
        return false;
    }
    event.name = toLowerAscii(keyName);

    std::string reason;
    bool fromWait = false;
    // The reason comes back without the item it concerns, so the item is added here. fromWait
    // tells which of the two starting points the time is counted from.
    if (!parseEventTime(timeText, BareWait::Refused, fromWait, event.timeNs, reason)) {
        error = reason + " in " + quotedItem;
        return false;
    }
    event.base = fromWait ? KeyTimeBase::FromFirstKeyboardRead : KeyTimeBase::FromStart;
    // push_back stores a copy, so moving the time on afterwards affects only the next press.
    // "down*3@2" gives presses at 2, 2.25 and 2.5 s, all with the same codes and time base. The
    // limit on the written time applies to the first press; repeats may run past it.
    for (uint32_t press = 0; press < repeats; ++press) {
        events.push_back(event);
        event.timeNs += kRepeatPeriodNs;
    }
    return true;
}

}  // namespace

bool scanCodesForKey(std::string_view name, std::vector<uint8_t>& makeCodes,
                     std::vector<uint8_t>& breakCodes) {
    // Emptied before the search, so that an unknown name leaves nothing behind from an earlier
    // call.
    makeCodes.clear();
    breakCodes.clear();
    const std::string lowerName = toLowerAscii(name);
    for (const KeyCode& key : kKeyCodes) {
        if (key.name != lowerName) {
            continue;
        }
        // The prefix goes in front of the code in both lists, since a release repeats it:
        // "kpenter" sends E0 1C and then E0 9C, while "enter" sends 1C and then 9C.
        if (key.prefix == ScanPrefix::Extended) {
            makeCodes.push_back(kExtendedPrefix);
            breakCodes.push_back(kExtendedPrefix);
        }
        makeCodes.push_back(key.code);
        breakCodes.push_back(static_cast<uint8_t>(key.code | kBreakBit));
        return true;
    }
    return false;
}

std::vector<uint8_t> scanCodesForKey(std::string_view name, bool released) {
    std::vector<uint8_t> makeCodes;
    std::vector<uint8_t> breakCodes;
    // The return value is not needed: for an unknown name both lists are empty, and an empty list
    // is this overload's answer.
    scanCodesForKey(name, makeCodes, breakCodes);
    return released ? breakCodes : makeCodes;
}

bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
    // Tested first so that blank text gets its own message instead of being reported as an empty
    // event 1.
    if (trim(text).empty()) {
        error = "empty key script";
        return false;
    }
    KeyScript parsed;
    size_t itemStart = 0;
    size_t itemNumber = 1;
    while (true) {
        const size_t comma = text.find(',', itemStart);
        const size_t itemEnd = comma == std::string_view::npos ? text.size() : comma;
        // With no comma left the item runs to the end of the text. After a trailing comma, as in
        // "enter@1,", the start equals the text's size, which substr accepts; the item is then
        // empty and is reported as event 2.
        const std::string_view item = trim(text.substr(itemStart, itemEnd - itemStart));
        if (item.empty()) {
            error = std::string("empty event ") + std::to_string(itemNumber) + " in " +
                    quoted(text);
            return false;
        }
        if (!parseEvent(item, parsed.events, error)) {
            return false;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        itemStart = comma + 1;
        ++itemNumber;
    }
    // Reached only when every item has parsed, which keeps the caller's script intact on failure.
    script = std::move(parsed);
    return true;
}

}  // namespace frontend
