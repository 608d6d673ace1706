#pragma once

// The words of a song score (score_parser.h gives its statements): lines cut
// into words and a part's text into tokens, numbers, note names and
// durations, the "name=value" fields of a statement, and the way every
// message names the line at fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace build_tools {

// "line 12: ", how every message names the line at fault.
std::string at(size_t line);

// A blank between words (a line's end is not one: lines are split first).
bool isSpace(char character);

std::string_view trim(std::string_view text);

std::vector<std::string_view> splitWords(std::string_view text);

// A decimal number of at most `maximum`, with no sign.
std::optional<uint32_t> parseNumber(std::string_view text, uint32_t maximum);

// 'text', as the messages quote what the score says.
std::string quoted(std::string_view text);

// "C#4" for MIDI key 61.
std::string keyName(int key);

// A note name: a letter A-G, an optional # or b, and an octave -1 to 9.
// Returns the MIDI key, which may lie outside 0-127 for the caller to refuse.
std::optional<int> parseKey(std::string_view text);

// A duration as a fraction of a whole note, as written: "q", "e.", "s3".
struct Fraction {
    uint32_t numerator = 0;
    uint32_t denominator = 1;
};

std::optional<Fraction> parseDuration(std::string_view text);

bool looksLikeDuration(std::string_view text);

bool isGridRun(std::string_view text);

// Splits a part's text into tokens: words, with '[' and ']' and '~' taken
// apart from the words they touch.
std::vector<std::string_view> partTokens(std::string_view text);

// The "name=value" fields and bare words after a statement's keyword.
struct Fields {
    std::map<std::string_view, std::string_view, std::less<>> values;
    std::vector<std::string_view> words;
};

bool parseFields(size_t line, std::span<const std::string_view> items, Fields& fields, std::string& error);

// Takes field `name` out of `fields`, or fails naming what `what` is.
bool takeField(size_t line, Fields& fields, std::string_view name, std::string_view what, std::string_view& value,
               std::string& error);

bool takeNumberField(size_t line, Fields& fields, std::string_view name, std::string_view what, uint32_t minimum,
                     uint32_t maximum, uint32_t& value, std::string& error);

// Fails on a field or word the statement does not know.
bool refuseLeftovers(size_t line, const Fields& fields, std::string_view what, std::string& error);

}  // namespace build_tools
