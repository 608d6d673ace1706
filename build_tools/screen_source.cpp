/*
 * Parses the screen source in one pass, line by line, into interleaved character and attribute
 * bytes. Each line is either a section header, which moves the parser's state on, or content
 * judged by the current section. Legend lines fill a table of attributes by key; text rows then
 * write the even bytes of the image, and colour rows look their keys up in the table and write the
 * odd ones. The fixed section order makes this work, since the legend is complete before the first
 * colour row. The first error stops the parse.
 */
#include "build_tools/screen_source.h"

#include <stdio.h>

#include <optional>
#include <vector>

#include "common/cp437.h"

namespace build_tools {

namespace {

// The values are compared as numbers in enterSection, so their order is the order of the sections
// in a source.
enum class Section { Preamble, Legend, Text, Colours };

constexpr std::string_view kLegendHeader = "[legend]";
constexpr std::string_view kTextHeader = "[text]";
constexpr std::string_view kColoursHeader = "[colours]";

std::string at(size_t line, size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

std::string encodeUtf8(char32_t character) {
    std::string text;
    common::appendUtf8(text, character);
    return text;
}

// "U+2713 '✓'", or just the code point for a character that prints badly.
std::string describeCharacter(char32_t character) {
    char codePoint[16];
    snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(character));
    std::string text = codePoint;
    if (character == U'\t') {
        text += " (a tab)";
    } else if (character > 0x20 && character != 0x7F && (character < 0x80 || character > 0x9F)) {
        text += " '" + encodeUtf8(character) + "'";
    }
    return text;
}

// The column (1-based, in characters) of the first malformed sequence in a
// line that decodeUtf8 refused.
size_t findMalformedColumn(std::string_view line) {
    std::u32string decoded;
    size_t goodBytes = 0;
    // Keeps the longest prefix that decodes. The loop cannot stop at the first refusal, because a
    // prefix that cuts a multi-byte character is refused too: a two-byte character fails at length
    // 1 and succeeds at length 2. For "ab" followed by a stray FF byte, goodBytes ends as 2.
    for (size_t length = 1; length <= line.size(); ++length) {
        if (common::decodeUtf8(line.substr(0, length), decoded)) {
            goodBytes = length;
        }
    }
    common::decodeUtf8(line.substr(0, goodBytes), decoded);
    return decoded.size() + 1;
}

std::optional<uint8_t> hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<uint8_t>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<uint8_t>(digit - 'A' + 10);
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<uint8_t>(digit - 'a' + 10);
    }
    return std::nullopt;
}

// True for an empty line too, so the legend branch never hands parseLegendEntry a line without a
// first byte.
bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

struct LegendEntry {
    bool defined = false;
    uint8_t attribute = 0;
    size_t line = 0;
};

// Holds the state of one parse; parse does not reset the counters, so a Parser serves a single
// source.
class Parser {
public:
    explicit Parser(ScreenImage& image) : image_(image) {}

    bool parse(std::string_view source, std::string& error);

private:
    bool parseLine(std::string_view line, std::string& error);
    bool parseLegendEntry(std::string_view line, std::string& error);
    bool parseTextRow(std::string_view line, std::string& error);
    bool parseColoursRow(std::string_view line, std::string& error);
    bool decodeRow(std::string_view line, std::u32string& row, std::string& error) const;
    bool enterSection(Section next, std::string& error);

    ScreenImage& image_;
    Section section_ = Section::Preamble;
    std::array<LegendEntry, 128> legend_{};
    size_t lineNumber_ = 0;
    size_t textRows_ = 0;
    size_t colourRows_ = 0;
};

bool Parser::parse(std::string_view source, std::string& error) {
    image_.fill(0);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (source.starts_with(kByteOrderMark)) {
        // Left in place, the mark would make the first line match neither a header nor a comment.
        source.remove_prefix(kByteOrderMark.size());
    }
    while (!source.empty()) {
        const size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // A last line without a newline takes the rest of the text, and a final newline adds no
        // empty line: "a\nb" and "a\nb\n" both give two lines.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        if (line.ends_with('\r')) {
            // Without this a CRLF file would fail, its headers unequal and its rows one character
            // too long.
            line.remove_suffix(1);
        }
        ++lineNumber_;
        if (!parseLine(line, error)) {
            return false;
        }
    }
    const std::string atEnd = "end of file: ";
    switch (section_) {
    case Section::Preamble: error = atEnd + "missing [legend] section"; return false;
    case Section::Legend: error = atEnd + "missing [text] section"; return false;
    case Section::Text: error = atEnd + "missing [colours] section"; return false;
    case Section::Colours: break;
    }
    // The text rows were counted on entering [colours], so just the colour rows are left to check.
    if (colourRows_ != kScreenRows) {
        error = atEnd + "the [colours] section has " + std::to_string(colourRows_) + " rows; it needs " +
                std::to_string(kScreenRows);
        return false;
    }
    return true;
}

bool Parser::parseLine(std::string_view line, std::string& error) {
    // Headers are matched before the section is looked at and must fill the whole line, so an
    // 80-character row cannot be mistaken for one.
    if (line == kLegendHeader) {
        return enterSection(Section::Legend, error);
    }
    if (line == kTextHeader) {
        return enterSection(Section::Text, error);
    }
    if (line == kColoursHeader) {
        return enterSection(Section::Colours, error);
    }
    switch (section_) {
    case Section::Preamble:
        if (isBlank(line) || line.starts_with('#')) {
            return true;
        }
        error = at(lineNumber_, 1) + "expected [legend]; only comments and blank lines may come before it";
        return false;
    case Section::Legend: return isBlank(line) || parseLegendEntry(line, error);
    case Section::Text: return parseTextRow(line, error);
    case Section::Colours:
        // Until 25 rows are in, a blank line goes to parseColoursRow and is refused as a row;
        // after that, blank lines pass.
        if (colourRows_ == kScreenRows) {
            if (isBlank(line)) {
                return true;
            }
            error = at(lineNumber_, 1) + "the [colours] section already has " + std::to_string(kScreenRows) + " rows";
            return false;
        }
        return parseColoursRow(line, error);
    }
    return false;
}

bool Parser::enterSection(Section next, std::string& error) {
    // Sections come once each, in the order of the enumeration.
    const auto previous = static_cast<int>(section_);
    const auto wanted = static_cast<int>(next);
    // From Legend (1), [colours] (3) is not 2 and is larger, so the error says it must come after
    // [text]; a repeated [legend] (1) is reported as a second one.
    if (wanted != previous + 1) {
        static constexpr std::array<std::string_view, 4> kHeaders = {"", kLegendHeader, kTextHeader, kColoursHeader};
        const std::string header(kHeaders[static_cast<size_t>(wanted)]);
        if (wanted <= previous) {
            error = at(lineNumber_, 1) + "a second " + header + " section";
        } else {
            error = at(lineNumber_, 1) + header + " must come after " +
                    std::string(kHeaders[static_cast<size_t>(wanted - 1)]);
        }
        return false;
    }
    // Leaving the text section is the moment to count its rows; the error names the line of the
    // [colours] header.
    if (next == Section::Colours && textRows_ != kScreenRows) {
        error = at(lineNumber_, 1) + "the [text] section has " + std::to_string(textRows_) + " rows; it needs " +
                std::to_string(kScreenRows);
        return false;
    }
    section_ = next;
    return true;
}

bool Parser::parseLegendEntry(std::string_view line, std::string& error) {
    const auto key = static_cast<unsigned char>(line[0]);
    // These bounds also keep the key inside the 128-entry table; the unsigned cast makes the bytes
    // of non-ASCII characters 0x80 or more, so they are refused here.
    if (key <= 0x20 || key >= 0x7F) {
        error = at(lineNumber_, 1) + "a legend entry starts with its key, an ASCII character other than a space";
        return false;
    }
    size_t position = 1;
    while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) {
        ++position;
    }
    if (position == 1) {
        error = at(lineNumber_, 2) + "expected a space after the key, as in \"a 1F\"";
        return false;
    }
    // For "a 1F" position is 2, and the digits are 1 and 15, later joined as 0x1F. The bounds
    // tests turn a line that ends early into a missing digit.
    const std::optional<uint8_t> high = position < line.size() ? hexDigit(line[position]) : std::nullopt;
    const std::optional<uint8_t> low = position + 1 < line.size() ? hexDigit(line[position + 1]) : std::nullopt;
    if (!high || !low) {
        error = at(lineNumber_, position + 1) + "expected an attribute of two hex digits, as in \"a 1F\"";
        return false;
    }
    // Two digits were found, so position + 2 is at most the line's length and substr cannot throw.
    if (!isBlank(line.substr(position + 2))) {
        error = at(lineNumber_, position + 3) + "unexpected text after the attribute";
        return false;
    }
    LegendEntry& entry = legend_[key];
    if (entry.defined) {
        error = at(lineNumber_, 1) + "key '" + std::string(1, static_cast<char>(key)) +
                "' is already in the legend, on line " + std::to_string(entry.line);
        return false;
    }
    entry = LegendEntry{true, static_cast<uint8_t>((*high << 4) | *low), lineNumber_};
    return true;
}

bool Parser::decodeRow(std::string_view line, std::u32string& row, std::string& error) const {
    if (!common::decodeUtf8(line, row)) {
        error = at(lineNumber_, findMalformedColumn(line)) + "not valid UTF-8";
        return false;
    }
    // Lengths count characters, not bytes. A row of 79 is reported at column 80, the first one
    // absent; a row of 82 at column 81, the first one too many.
    if (row.size() < kScreenColumns) {
        error = at(lineNumber_, row.size() + 1) + "the row ends after " + std::to_string(row.size()) +
                " characters; it needs exactly " + std::to_string(kScreenColumns);
        return false;
    }
    if (row.size() > kScreenColumns) {
        error = at(lineNumber_, kScreenColumns + 1) + "the row has " + std::to_string(row.size()) +
                " characters; it needs exactly " + std::to_string(kScreenColumns);
        return false;
    }
    return true;
}

bool Parser::parseTextRow(std::string_view line, std::string& error) {
    if (textRows_ == kScreenRows) {
        error = at(lineNumber_, 1) + "the [text] section already has " + std::to_string(kScreenRows) +
                " rows; expected [colours]";
        return false;
    }
    std::u32string row;
    if (!decodeRow(line, row, error)) {
        return false;
    }
    for (size_t column = 0; column < kScreenColumns; ++column) {
        const std::optional<uint8_t> code = common::unicodeToCp437(row[column]);
        if (!code) {
            error = at(lineNumber_, column + 1) + describeCharacter(row[column]) + " has no code page 437 character";
            return false;
        }
        // Row 1, column 2 (from zero) is cell 82, so its character goes to byte 164 and its
        // attribute to byte 165.
        image_[(textRows_ * kScreenColumns + column) * 2] = *code;
    }
    ++textRows_;
    return true;
}

bool Parser::parseColoursRow(std::string_view line, std::string& error) {
    std::u32string row;
    if (!decodeRow(line, row, error)) {
        return false;
    }
    for (size_t column = 0; column < kScreenColumns; ++column) {
        const char32_t key = row[column];
        // The size test comes first, as a row may hold characters far beyond ASCII and the table
        // ends at 127.
        if (key >= legend_.size() || !legend_[key].defined) {
            error = at(lineNumber_, column + 1) + "key " + describeCharacter(key) + " is not in the legend";
            return false;
        }
        image_[(colourRows_ * kScreenColumns + column) * 2 + 1] = legend_[key].attribute;
    }
    ++colourRows_;
    return true;
}

}  // namespace

bool parseScreenSource(std::string_view source, ScreenImage& image, std::string& error) {
    Parser parser(image);
    return parser.parse(source, error);
}

}  // namespace build_tools
