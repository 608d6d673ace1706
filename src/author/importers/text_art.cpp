/*
 * Draws plain text on a canvas in the default attribute, by one of two readings. As UTF-8,
 * characters are mapped to code page 437 glyphs, and a long line runs on past column 80 and is
 * reported as wide; as code page 437, bytes are glyphs already and a full row wraps. Both readings
 * stop at the end-of-file byte and share the same tab stops. drawTextOrCp437 tries the first and
 * turns to the second only when the bytes are not UTF-8.
 */
#include "author/importers/text_art.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "common/cp437.h"

namespace author {

namespace {

// The byte DOS programs end a text with. What follows the first one is ignored, so it is never
// drawn as a glyph.
constexpr uint8_t kEndOfFile = 0x1A;
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::size_t kTabColumns = 8;

std::string codePoint(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

std::string place(std::size_t line, std::size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What a UTF-8 drawing met: nothing wrong, a byte that is not UTF-8, or a
// character with no glyph.
enum class Utf8Outcome { Drawn, NotUtf8, NoGlyph };

// A failure drops the art drawn so far, but for bytes that are not UTF-8 the position is written
// to `drawing` itself, where drawTextOrCp437 picks it up.
Utf8Outcome drawUtf8(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error,
                     std::size_t firstColumn) {
    const auto end = std::find(text.begin(), text.end(), kEndOfFile);
    const std::string_view all(reinterpret_cast<const char*>(text.data()),
                               static_cast<std::size_t>(end - text.begin()));
    TextDrawing drawn;
    drawn.canvas = ArtCanvas(firstColumn);
    std::u32string characters;
    std::size_t lineStart = 0;
    while (lineStart < all.size()) {
        std::size_t lineEnd = all.find('\n', lineStart);
        // A line break that ends the text starts no further line: "a\n" is one line, not two.
        const std::size_t next = lineEnd == std::string_view::npos ? all.size() : lineEnd + 1;
        if (lineEnd == std::string_view::npos) {
            lineEnd = all.size();
        }
        std::string_view line = all.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lineStart = next;
        const std::size_t lineNumber = ++drawn.lineCount;

        const bool decoded = common::decodeUtf8(line, characters);
        // A byte order mark is skipped at the very start only, and taken off the positions
        // reported, so column 1 is the first character a reader sees.
        const std::size_t first =
            lineNumber == 1 && !characters.empty() && characters[0] == kByteOrderMark ? 1 : 0;
        if (!decoded) {
            drawing.notUtf8Line = lineNumber;
            drawing.notUtf8Column = characters.size() - first + 1;
            error = place(lineNumber, drawing.notUtf8Column) +
                    ": not UTF-8 (plain text is read as UTF-8; art in code page 437 bytes "
                    "belongs in a .asc, .bin or .ans file)";
            return Utf8Outcome::NotUtf8;
        }
        const std::size_t row = lineNumber - 1;
        std::size_t column = 0;
        for (std::size_t index = first; index < characters.size(); ++index) {
            const char32_t character = characters[index];
            if (character == U'\t') {
                // Moves to the next multiple of 8, at least one column on: 3 goes to 8, and 8 to
                // 16. The cells passed over stay blank.
                column = (column / kTabColumns + 1) * kTabColumns;
                continue;
            }
            const std::optional<uint8_t> code = common::unicodeToCp437(character);
            if (!code) {
                // Counts characters, not cells, so a tab before this one adds 1 to the column
                // named.
                error = place(lineNumber, index + 1 - first) + ": " + codePoint(character) +
                        " has no glyph in code page 437";
                return Utf8Outcome::NoGlyph;
            }
            drawn.canvas.put(column, row, *code, kDefaultAttribute);
            ++column;
        }
        drawn.widestColumns = std::max(drawn.widestColumns, column);
        if (column > kScreenColumns) {
            // The old count is tested, so only the first wide line leaves its number and width.
            if (drawn.wideLineCount++ == 0) {
                drawn.firstWideLine = lineNumber;
                drawn.firstWideColumns = column;
            }
        }
    }
    drawing = std::move(drawn);
    return Utf8Outcome::Drawn;
}

}  // namespace

// The strict reading: a byte that is not UTF-8 fails too, and `drawing` changes only on success.
bool drawText(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error, std::size_t firstColumn) {
    TextDrawing drawn;
    if (drawUtf8(text, drawn, error, firstColumn) != Utf8Outcome::Drawn) {
        return false;
    }
    drawing = std::move(drawn);
    return true;
}

void drawCp437Text(std::span<const uint8_t> text, TextDrawing& drawing, std::size_t firstColumn) {
    TextDrawing drawn;
    drawn.canvas = ArtCanvas(firstColumn);
    std::size_t row = 0;
    std::size_t column = 0;
    // A row that is full wraps only when more is drawn: the line break
    // that ends a line of 80 columns ends that row, and a line break after
    // the last text starts no row of its own (lineCount counts rows drawn).
    const auto wrapIfFull = [&] {
        if (column >= kScreenColumns) {
            ++row;
            column = 0;
        }
    };
    for (std::size_t at = 0; at < text.size() && text[at] != kEndOfFile; ++at) {
        const uint8_t byte = text[at];
        if (byte == '\r' || byte == '\n') {
            // A carriage return and line feed pair is one break; either byte alone is a break as
            // well.
            if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            ++row;
            column = 0;
            continue;
        }
        // Comes before tabs as well as glyphs: after 80 glyphs, a tab wraps first and then moves
        // to column 8 of the new row.
        wrapIfFull();
        if (byte == '\t') {
            // Never passes 80, which is itself a tab stop: from column 79 it gives exactly 80.
            column = (column / kTabColumns + 1) * kTabColumns;
        } else {
            drawn.canvas.put(column, row, byte, kDefaultAttribute);
            ++column;
        }
        drawn.widestColumns = std::max(drawn.widestColumns, column);
        // Set only when something is drawn, so "a\n\n" is 1 row, while "a\n\nb" is 3.
        drawn.lineCount = row + 1;
    }
    drawing = std::move(drawn);
}

bool drawTextOrCp437(std::span<const uint8_t> text, TextDrawing& drawing, std::string& error,
                     std::size_t firstColumn) {
    TextDrawing drawn;
    switch (drawUtf8(text, drawn, error, firstColumn)) {
        case Utf8Outcome::Drawn: break;
        // The text is sound UTF-8 here, so reading its bytes as glyphs would garble it; the
        // missing glyph is reported instead.
        case Utf8Outcome::NoGlyph: return false;
        case Utf8Outcome::NotUtf8: {
            // Saved because drawCp437Text replaces the whole drawing, position included. `error`
            // still holds the UTF-8 message after this success, so callers must go by the returned
            // value.
            const std::size_t line = drawn.notUtf8Line;
            const std::size_t column = drawn.notUtf8Column;
            drawCp437Text(text, drawn, firstColumn);
            drawn.notUtf8Line = line;
            drawn.notUtf8Column = column;
            break;
        }
    }
    drawing = std::move(drawn);
    return true;
}

}  // namespace author
