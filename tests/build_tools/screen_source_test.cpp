/*
 * Checks the parser that turns a text description of a screen into character and attribute byte
 * pairs. Each test starts from one valid source, held as a vector of lines, and joins it into a
 * single string for the parser. One test checks bytes at chosen cells, one makes changes that must
 * give the same image, and one spoils the source and checks how the error message starts. Line
 * numbers in the constants and messages count from 1, while direct vector operations such as
 * insert and erase count from 0, so the two differ by one.
 */
#include "build_tools/screen_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/source_lines.h"

namespace {

using build_tools::kScreenColumns;
using build_tools::kScreenRows;
using testing_support::join;
using testing_support::line;

// A valid source, one string per line:
//   line 1       a comment
//   line 2       [legend]
//   lines 3-4    a 1F, b 4E
//   line 5       [text]
//   lines 6-30   the rows: '.' everywhere but for a few marked cells
//   line 31      [colours]
//   lines 32-56  'a' everywhere, 'b' on the last row's right half
std::vector<std::string> validLines() {
    std::vector<std::string> lines = {"# a comment", "[legend]", "a 1F", "b 4E", "[text]"};
    for (size_t row = 0; row < kScreenRows; ++row) {
        // One ASCII byte per column, so up to the first replacement below a byte index is also a
        // column.
        std::string text(kScreenColumns, '.');
        if (row == 0) {
            // Swaps one byte for the three of the UTF-8 form: the row is now 82 bytes long but
            // still 80 characters, which is what the parser has to count.
            text.replace(0, 1, "\u2554");  // ╔ in the top left corner.
        }
        if (row == 1) {
            text.replace(2, 1, "\u00DF");  // ß at row 1, column 2.
        }
        if (row == kScreenRows - 1) {
            // Replacing the last byte is right only because nothing before it in this row is
            // multi-byte.
            text.replace(kScreenColumns - 1, 1, "\u2588");  // █ in the bottom right corner.
        }
        lines.push_back(text);
    }
    lines.emplace_back("[colours]");
    for (size_t row = 0; row < kScreenRows; ++row) {
        std::string keys(kScreenColumns, 'a');
        if (row == kScreenRows - 1) {
            // Positions 40 to 79 become 'b', so the colour changes between columns 39 and 40 of
            // the last row.
            keys.replace(kScreenColumns / 2, kScreenColumns / 2, kScreenColumns / 2, 'b');
        }
        lines.push_back(keys);
    }
    return lines;
}

constexpr size_t kFirstTextLine = 6;
constexpr size_t kColoursHeaderLine = 31;
constexpr size_t kFirstColoursLine = 32;
// The lines the refused cases spoil.
constexpr size_t kTextLine = kFirstTextLine + 3;
// The two spoiled lines are 9 and 34, and the expected messages spell these numbers out, so moving
// either means changing the messages as well. Both rows are plain ASCII, which lets the cases edit
// by byte index: index 11 is reported as column 12.
constexpr size_t kColoursLine = kFirstColoursLine + 2;

// Cells are stored row by row, two bytes each: row 1, column 2 has its character at (80 + 2) * 2 =
// 164 and its attribute at 165.
uint8_t characterAt(const build_tools::ScreenImage& image, size_t row, size_t column) {
    return image[(row * kScreenColumns + column) * 2];
}

uint8_t attributeAt(const build_tools::ScreenImage& image, size_t row, size_t column) {
    return image[(row * kScreenColumns + column) * 2 + 1];
}

TEST(ScreenSource, PlacesCharactersAndAttributesRowMajor) {
    build_tools::ScreenImage image{};
    std::string error;
    ASSERT_TRUE(build_tools::parseScreenSource(join(validLines()), image, error)) << error;

    EXPECT_EQ(characterAt(image, 0, 0), 0xC9);  // ╔
    EXPECT_EQ(attributeAt(image, 0, 0), 0x1F);
    // Also shows that the three-byte character before it took up just one cell.
    EXPECT_EQ(characterAt(image, 0, 1), '.');
    EXPECT_EQ(characterAt(image, 1, 2), 0xE1);                                 // ß
    EXPECT_EQ(characterAt(image, 2, 1), '.');                                  // Not transposed to row 2, column 1.
    EXPECT_EQ(characterAt(image, kScreenRows - 1, kScreenColumns - 1), 0xDB);  // █
    EXPECT_EQ(attributeAt(image, kScreenRows - 1, kScreenColumns - 1), 0x4E);
    // The last column with key 'a' and the first with 'b', which would catch a boundary off by
    // one.
    EXPECT_EQ(attributeAt(image, kScreenRows - 1, kScreenColumns / 2 - 1), 0x1F);
    EXPECT_EQ(attributeAt(image, kScreenRows - 1, kScreenColumns / 2), 0x4E);
    // The very first and last bytes: character first, then attribute.
    EXPECT_EQ(image.front(), 0xC9);
    EXPECT_EQ(image.back(), 0x4E);
}

// The function gets its own copy of the lines and returns the whole source, so a case can change
// the line endings or the bytes around the text as well as the lines.
struct AcceptedCase {
    std::string_view name;
    std::function<std::string(std::vector<std::string>)> makeSource;
};

// Being accepted isn't enough: each variation must give the same image as the unchanged source.
TEST(ScreenSource, AcceptsHarmlessVariations) {
    const AcceptedCase kCases[] = {
        {"CRLF line endings", [](std::vector<std::string> lines) { return join(lines, "\r\n"); }},
        {"a byte order mark", [](std::vector<std::string> lines) { return "\xEF\xBB\xBF" + join(lines); }},
        {"no newline at the end",
         [](std::vector<std::string> lines) {
             std::string source = join(lines);
             // Drops the newline that join puts after the last line, so the final colours row is
             // ended by the end of the file.
             source.pop_back();
             return source;
         }},
        {"blank lines in the legend and at the end",
         [](std::vector<std::string> lines) {
             // Index 3 is the entry for 'b', so the blank line falls between the two legend
             // entries.
             lines.insert(lines.begin() + 3, "");
             lines.emplace_back("");
             lines.emplace_back("");
             return join(lines);
         }},
        {"lower-case hex and spaces around it",
         [](std::vector<std::string> lines) {
             line(lines, 4) = "b   4e  ";
             return join(lines);
         }},
        {"'#' as a key once the legend has begun",
         [](std::vector<std::string> lines) {
             // Before the legend a '#' starts a comment; inside it, it is a key like any other. It
             // takes over the attribute of 'b' here, and the last row has to use it too for the
             // image to stay the same.
             line(lines, 4) = "# 4E";
             std::string& lastRow = line(lines, kFirstColoursLine + kScreenRows - 1);
             lastRow.replace(kScreenColumns / 2, kScreenColumns / 2, kScreenColumns / 2, '#');
             return join(lines);
         }},
    };
    for (const AcceptedCase& testCase : kCases) {
        build_tools::ScreenImage expected{};
        std::string error;
        // Fatal, because without the reference image the comparison below would mean nothing.
        ASSERT_TRUE(build_tools::parseScreenSource(join(validLines()), expected, error)) << error;
        build_tools::ScreenImage image{};
        EXPECT_TRUE(build_tools::parseScreenSource(testCase.makeSource(validLines()), image, error))
            << testCase.name << ": " << error;
        EXPECT_EQ(image, expected) << testCase.name;
    }
}

// The edit changes the lines in place, and the test does the joining. Only the start of the
// message is compared, so its wording may go on after that.
struct RefusedCase {
    std::string_view name;
    std::function<void(std::vector<std::string>&)> edit;
    std::string_view expectedError;  // How the message starts.
};

TEST(ScreenSource, RefusesMalformedSourcesNamingTheLineAndColumn) {
    const RefusedCase kCases[] = {
        {"an empty file", [](std::vector<std::string>& lines) { lines.clear(); },
         "end of file: missing [legend] section"},
        {"text before the legend", [](std::vector<std::string>& lines) { line(lines, 2) = "legend"; },
         "line 2, column 1: expected [legend]"},
        {"no [legend] header", [](std::vector<std::string>& lines) { lines.erase(lines.begin() + 1); },
         "line 2, column 1: expected [legend]"},
        {"[text] before [legend]", [](std::vector<std::string>& lines) { line(lines, 2) = "[text]"; },
         "line 2, column 1: [text] must come after [legend]"},
        {"no [text] section", [](std::vector<std::string>& lines) { lines.resize(kFirstTextLine - 2); },
         "end of file: missing [text] section"},
        {"no [colours] section", [](std::vector<std::string>& lines) { lines.resize(kColoursHeaderLine - 1); },
         "end of file: missing [colours] section"},
        {"[colours] before [text]", [](std::vector<std::string>& lines) { line(lines, 5) = "[colours]"; },
         "line 5, column 1: [colours] must come after [text]"},
        {"a second [legend]", [](std::vector<std::string>& lines) { lines.push_back("[legend]"); },
         "line 57, column 1: a second [legend] section"},
        {"a comment inside the legend", [](std::vector<std::string>& lines) { line(lines, 4) = "# colours"; },
         "line 4, column 3: expected an attribute of two hex digits"},
        {"a legend key with no space after it", [](std::vector<std::string>& lines) { line(lines, 3) = "a1F"; },
         "line 3, column 2: expected a space after the key"},
        {"a legend attribute that is not hex", [](std::vector<std::string>& lines) { line(lines, 3) = "a 1G"; },
         "line 3, column 3: expected an attribute of two hex digits"},
        {"a legend attribute of one digit", [](std::vector<std::string>& lines) { line(lines, 3) = "a F"; },
         "line 3, column 3: expected an attribute of two hex digits"},
        {"text after a legend attribute", [](std::vector<std::string>& lines) { line(lines, 3) = "a 1F0"; },
         "line 3, column 5: unexpected text after the attribute"},
        {"a legend key that is not ASCII", [](std::vector<std::string>& lines) { line(lines, 3) = "\u00E9 1F"; },
         "line 3, column 1: a legend entry starts with its key"},
        {"a legend key given twice", [](std::vector<std::string>& lines) { line(lines, 4) = "a 4E"; },
         "line 4, column 1: key 'a' is already in the legend, on line 3"},
        {"a text row one character short", [](std::vector<std::string>& lines) { line(lines, kTextLine).pop_back(); },
         "line 9, column 80: the row ends after 79 characters"},
        {"a text row one character long", [](std::vector<std::string>& lines) { line(lines, kTextLine) += "."; },
         "line 9, column 81: the row has 81 characters"},
        {"an empty text row", [](std::vector<std::string>& lines) { line(lines, kTextLine).clear(); },
         "line 9, column 1: the row ends after 0 characters"},
        {"a character code page 437 lacks",
         [](std::vector<std::string>& lines) { line(lines, kTextLine).replace(11, 1, "\u2713"); },
         "line 9, column 12: U+2713 '\u2713' has no code page 437 character"},
        {"a tab in the text", [](std::vector<std::string>& lines) { line(lines, kTextLine)[4] = '\t'; },
         "line 9, column 5: U+0009 (a tab) has no code page 437 character"},
        {"malformed UTF-8 in the text",
         [](std::vector<std::string>& lines) { line(lines, kTextLine).replace(4, 1, "\xC3"); },
         "line 9, column 5: not valid UTF-8"},
        {"24 text rows", [](std::vector<std::string>& lines) { lines.erase(lines.begin() + kFirstTextLine); },
         "line 30, column 1: the [text] section has 24 rows; it needs 25"},
        {"26 text rows",
         [](std::vector<std::string>& lines) {
             lines.insert(lines.begin() + kFirstTextLine, std::string(kScreenColumns, '.'));
         },
         "line 31, column 1: the [text] section already has 25 rows"},
        {"a key missing from the legend", [](std::vector<std::string>& lines) { line(lines, kColoursLine)[6] = 'z'; },
         "line 34, column 7: key U+007A 'z' is not in the legend"},
        {"a space among the keys", [](std::vector<std::string>& lines) { line(lines, kColoursLine)[79] = ' '; },
         "line 34, column 80: key U+0020 is not in the legend"},
        {"a colours row one key short", [](std::vector<std::string>& lines) { line(lines, kColoursLine).pop_back(); },
         "line 34, column 80: the row ends after 79 characters"},
        {"24 colours rows", [](std::vector<std::string>& lines) { lines.pop_back(); },
         "end of file: the [colours] section has 24 rows; it needs 25"},
        {"a 26th colours row",
         [](std::vector<std::string>& lines) { lines.push_back(std::string(kScreenColumns, 'a')); },
         "line 57, column 1: the [colours] section already has 25 rows"},
    };
    for (const RefusedCase& testCase : kCases) {
        // Built anew for each case, so one edit can't carry over into the next.
        std::vector<std::string> lines = validLines();
        testCase.edit(lines);
        build_tools::ScreenImage image{};
        std::string error;
        EXPECT_FALSE(build_tools::parseScreenSource(join(lines), image, error)) << testCase.name;
        // Both texts are printed on failure, since a bare false from starts_with wouldn't show
        // which part differs.
        EXPECT_TRUE(error.starts_with(testCase.expectedError))
            << testCase.name << "\n  got:      " << error << "\n  expected: " << testCase.expectedError;
    }
}

}  // namespace
