/*
 * Cuts score text into words, part tokens and name=value fields, and turns single words into
 * numbers, MIDI keys and durations. The pieces are string views into the caller's text, so that
 * text must outlive them. A statement's fields pass through one Fields object: parseFields fills
 * it, takeField and takeNumberField remove what they read, and refuseLeftovers, called last, fails
 * on whatever remains. The field functions return false with a message that starts with the line
 * number, while the word parsers return an empty optional and leave the message to their caller.
 */
#include "build_tools/song_score/score_syntax.h"

#include <algorithm>

namespace build_tools {

std::string at(size_t line) { return "line " + std::to_string(line) + ": "; }

bool isSpace(char character) {
    // The carriage return counts as a blank, so a line ending in CR LF that was split at the LF
    // leaves no stray character on its last word.
    return character == ' ' || character == '\t' || character == '\r' || character == '\f' || character == '\v';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && isSpace(text[position])) {
            ++position;
        }
        const size_t start = position;
        while (position < text.size() && !isSpace(text[position])) {
            ++position;
        }
        // Blanks at the end of the text leave position equal to start, and this test keeps them
        // from adding an empty word.
        if (position > start) {
            words.push_back(text.substr(start, position - start));
        }
    }
    return words;
}

// A decimal number of at most `maximum`, with no sign.
std::optional<uint32_t> parseNumber(std::string_view text, uint32_t maximum) {
    // Nine digits give at most 999999999, which fits in 32 bits, so the loop below can't overflow.
    // Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<uint32_t>(digit - '0');
    }
    if (value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "C#4" for MIDI key 61.
std::string keyName(int key) {
    static constexpr std::string_view kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Key 61 gives 61 / 12 - 1 = octave 4 and 61 % 12 = 1, "C#". The key must not be negative,
    // since the remainder indexes the table.
    const int octave = key / 12 - 1;
    return std::string(kNames[key % 12]) + std::to_string(octave);
}

// A note name: a letter A-G, an optional # or b, and an octave -1 to 9.
// Returns the MIDI key, which may lie outside 0-127 for the caller to refuse.
std::optional<int> parseKey(std::string_view text) {
    // Semitones above the C of the same octave, which is why A and B hold the highest values.
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
        return std::nullopt;
    }
    int key = kSemitones[text[0] - 'A'];
    size_t position = 1;
    if (text[position] == '#' || text[position] == 'b') {
        key += text[position] == '#' ? 1 : -1;
        ++position;
    }
    const std::string_view octaveText = text.substr(position);
    if (octaveText == "-1") {
        return key;
    }
    if (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '9') {
        return std::nullopt;
    }
    // Octave -1 starts at key 0, hence the + 1: C4 is 0 + 12 * 5 = 60. An accidental may cross the
    // octave, so Cb4 is 59, the same key as B3, and G#9 comes out as 128.
    return key + 12 * (octaveText[0] - '0' + 1);
}

std::optional<Fraction> parseDuration(std::string_view text) {
    static constexpr std::string_view kLetters = "whqest";
    if (text.empty() || text.size() > 2 || kLetters.find(text[0]) == std::string_view::npos) {
        return std::nullopt;
    }
    // A letter's place in kLetters is the power of two of its denominator: w is 1/1, q is 1/4 and
    // t is 1/32.
    Fraction fraction{1, 1U << kLetters.find(text[0])};
    if (text.size() == 2) {
        if (text[1] == '.') {
            // A dot makes the length one and a half times as long: q. is 3/8.
            fraction = {3, fraction.denominator * 2};
        } else if (text[1] == '3') {
            // A triplet note lasts two thirds of the plain one: e3 is 2/24. The fraction is not
            // reduced.
            fraction = {2, fraction.denominator * 3};
        } else {
            return std::nullopt;
        }
    }
    return fraction;
}

// Tests the first letter alone, so it also accepts words that parseDuration refuses, such as "q5".
bool looksLikeDuration(std::string_view text) {
    return !text.empty() && std::string_view("whqest").find(text[0]) != std::string_view::npos;
}

bool isGridRun(std::string_view text) {
    return !text.empty() && text.find_first_not_of("xX.") == std::string_view::npos;
}

// Splits a part's text into tokens: words, with '[' and ']' and '~' taken
// apart from the words they touch.
std::vector<std::string_view> partTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    for (std::string_view word : splitWords(text)) {
        while (!word.empty() && word.front() == '[') {
            tokens.push_back(word.substr(0, 1));
            word.remove_prefix(1);
        }
        // Scans back over the closing marks, then emits the word before them in written order:
        // "G4]~" becomes "G4", "]", "~". Marks in the middle of a word stay in it.
        size_t trailing = word.size();
        while (trailing > 0 && (word[trailing - 1] == ']' || word[trailing - 1] == '~')) {
            --trailing;
        }
        if (trailing > 0) {
            tokens.push_back(word.substr(0, trailing));
        }
        for (size_t index = trailing; index < word.size(); ++index) {
            tokens.push_back(word.substr(index, 1));
        }
    }
    return tokens;
}

// Adds to what fields already holds, so a name or word present from an earlier call counts as
// given twice. On failure the items before the bad one remain in it.
bool parseFields(size_t line, std::span<const std::string_view> items, Fields& fields, std::string& error) {
    for (const std::string_view item : items) {
        const size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            if (std::ranges::find(fields.words, item) != fields.words.end()) {
                error = at(line) + quoted(item) + " is given twice";
                return false;
            }
            fields.words.push_back(item);
            continue;
        }
        const std::string_view name = item.substr(0, equals);
        // The name is tested first so that an empty one never enters the map; emplace reports a
        // repeated name by inserting nothing. Only the first '=' splits the item, so later ones
        // belong to the value.
        if (name.empty() || !fields.values.emplace(name, item.substr(equals + 1)).second) {
            error =
                at(line) + (name.empty() ? "a value with no name: " + quoted(item) : quoted(name) + " is given twice");
            return false;
        }
    }
    return true;
}

// Takes field `name` out of `fields`, or fails naming what `what` is.
bool takeField(size_t line, Fields& fields, std::string_view name, std::string_view what, std::string_view& value,
               std::string& error) {
    const auto found = fields.values.find(name);
    if (found == fields.values.end()) {
        error = at(line) + std::string(what) + " has no " + std::string(name) + "=";
        return false;
    }
    value = found->second;
    // The value views the score's text, not the map's node, so it stays valid after the erase.
    fields.values.erase(found);
    return true;
}

bool takeNumberField(size_t line, Fields& fields, std::string_view name, std::string_view what, uint32_t minimum,
                     uint32_t maximum, uint32_t& value, std::string& error) {
    std::string_view text;
    if (!takeField(line, fields, name, what, text, error)) {
        return false;
    }
    const std::optional<uint32_t> number = parseNumber(text, maximum);
    // parseNumber has checked the upper bound, leaving only the minimum here. On failure value is
    // unchanged, though the field has already been taken out.
    if (!number || *number < minimum) {
        error = at(line) + std::string(name) + "=" + std::string(text) + " is not a number " + std::to_string(minimum) +
                "-" + std::to_string(maximum);
        return false;
    }
    value = *number;
    return true;
}

// Fails on a field or word the statement does not know.
bool refuseLeftovers(size_t line, const Fields& fields, std::string_view what, std::string& error) {
    // The map is sorted by name, so of several unknown fields the alphabetically first is
    // reported, not the first written. Bare words are reported only when no named field is left.
    if (!fields.values.empty()) {
        error = at(line) + "unknown field " + quoted(fields.values.begin()->first) + " in " + std::string(what);
        return false;
    }
    if (!fields.words.empty()) {
        error = at(line) + "unknown field " + quoted(fields.words.front()) + " in " + std::string(what);
        return false;
    }
    return true;
}

}  // namespace build_tools
