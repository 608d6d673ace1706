// Importing art taller or wider than the screen: every row is kept as the
// tall screen (whose first 25 rows the screen holds), and a window of rows
// and columns chooses what is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "author/importers/screen_import.h"

namespace {

using author::ArtWindow;
using author::ImportedScreen;
using author::ScreenFormat;
using Bytes = std::vector<uint8_t>;

// One row is 80 cells of two bytes, the character and then its attribute, so the cell at a row and
// column starts at byte row * 160 + column * 2 in both cells and tallCells.
constexpr std::size_t kRowBytes = 160;

// Reads the whole fixture as raw bytes. A file that can't be opened gives an empty vector rather
// than a failure here, so the size checks in the tests are what catch a missing fixture.
Bytes artFixture(const std::string& name) {
    std::ifstream file(std::string(TEXTSHOW_ART_FIXTURES_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A cell of the test image that says where it is: its character the
// column (from 1), its attribute the row.
uint8_t characterOf(std::size_t column) { return static_cast<uint8_t>(column % 255 + 1); }
// Neither function returns 0, and in the 200 by 100 image below no column or row value repeats, so
// a window that is off by one row or column can't pass unnoticed.
uint8_t attributeOf(std::size_t row) { return static_cast<uint8_t>(row % 127 + 1); }

// An uncompressed XBin of that image, `width` by `height`.
Bytes xbinImage(uint16_t width, uint16_t height) {
    // The 11-byte header: the signature, width and height with the low byte first (200 goes out as
    // 0xC8, 0x00), a font height of 16, and flags of 0. With no flag set, no palette or font
    // stands between the header and the cells, and the cells are not compressed.
    Bytes bytes = {'X',
                   'B',
                   'I',
                   'N',
                   0x1A,
                   static_cast<uint8_t>(width),
                   static_cast<uint8_t>(width >> 8),
                   static_cast<uint8_t>(height),
                   static_cast<uint8_t>(height >> 8),
                   16,
                   0};
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            bytes.push_back(characterOf(column));
            bytes.push_back(attributeOf(row));
        }
    }
    return bytes;
}

// Puts the window ahead of the outputs so that the tests read in the order of what goes in and
// what comes out; the result is the importer's own.
bool imports(const Bytes& bytes, ScreenFormat format, const ArtWindow& window, ImportedScreen& screen,
             std::string& error) {
    return author::importScreenData(bytes, format, screen, error, window);
}

ImportedScreen importOrFail(const Bytes& bytes, ScreenFormat format, const ArtWindow& window = {}) {
    ImportedScreen screen;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failed import the caller still gets a screen, so tests must check the size of
    // tallCells before indexing it.
    EXPECT_TRUE(imports(bytes, format, window, screen, error)) << error;
    return screen;
}

bool hasWarning(const ImportedScreen& screen, const std::string& fragment) {
    return std::ranges::any_of(screen.warnings,
                               [&](const std::string& warning) { return warning.find(fragment) != std::string::npos; });
}

std::string allWarnings(const ImportedScreen& screen) {
    std::string text;
    for (const std::string& warning : screen.warnings) {
        text += "[" + warning + "] ";
    }
    return text;
}

TEST(TallArtImport, EachFixtureOf59RowsKeepsThemAll) {
    const Bytes bin = artFixture("bs-alove.bin");
    // 59 rows are 9,440 bytes. The raw file is the reference for all three formats, so the test
    // stops here if it is missing or cut short.
    ASSERT_EQ(bin.size(), 59 * kRowBytes);
    for (const auto& [name, format] :
         {std::pair{"bs-alove.bin", ScreenFormat::Binary}, std::pair{"bs-alove.xb", ScreenFormat::XBin},
          std::pair{"bs-alove.ans", ScreenFormat::Ansi}}) {
        SCOPED_TRACE(name);
        const ImportedScreen screen = importOrFail(artFixture(name), format);
        // Must stop the test on a mismatch: the loop below indexes tallCells by the size of bin,
        // and the prefix comparison reads as many bytes from tallCells as cells holds.
        ASSERT_EQ(screen.tallCells.size(), bin.size());
        EXPECT_EQ(screen.artRows, 59u);
        // The .ans and the .xb hold NUL characters where the .bin holds
        // spaces (9 of them, on row 40); every other byte of every row is
        // the same.
        std::size_t nulCells = 0;
        for (std::size_t at = 0; at < bin.size(); ++at) {
            if (screen.tallCells[at] != bin[at]) {
                // Even offsets are character bytes, so a difference is allowed only where a NUL
                // stands for a space; an attribute that differs fails at any offset.
                EXPECT_TRUE(at % 2 == 0 && screen.tallCells[at] == 0 && bin[at] == ' ') << "byte " << at;
                ++nulCells;
            }
        }
        // The Binary case compares the file with its own import, so not even a NUL for a space is
        // accepted there.
        EXPECT_EQ(nulCells, format == ScreenFormat::Binary ? 0u : 9u);
        EXPECT_TRUE(std::equal(screen.cells.begin(), screen.cells.end(), screen.tallCells.begin()));
        EXPECT_TRUE(hasWarning(screen, "the art is 59 rows high; keeps all 59 rows; scrolls at the prompt"))
            << allWarnings(screen);
    }
}

TEST(TallArtImport, ArtOf25RowsOrFewerHasNoTallScreen) {
    for (const auto& [name, format] :
         {std::pair{"endoom.bin", ScreenFormat::Binary}, std::pair{"bs-ansilove.ans", ScreenFormat::Ansi}}) {
        SCOPED_TRACE(name);
        const ImportedScreen screen = importOrFail(artFixture(name), format);
        // An empty tallCells is how the importer says that the art fits the standard screen; there
        // is no separate flag to check.
        EXPECT_TRUE(screen.tallCells.empty());
        EXPECT_FALSE(hasWarning(screen, "rows high")) << allWarnings(screen);
    }
    // 25 rows exactly, and 26: the first that scrolls.
    EXPECT_TRUE(importOrFail(xbinImage(80, 25), ScreenFormat::XBin).tallCells.empty());
    // One row past the screen is enough to keep every row, not just the extra one: 26 * 160 =
    // 4,160 bytes.
    EXPECT_EQ(importOrFail(xbinImage(80, 26), ScreenFormat::XBin).tallCells.size(), 26 * kRowBytes);
}

// What a kept cell holds: the image's at that row and column when the
// window keeps it, else a blank.
void expectWindow(const std::vector<uint8_t>& cells, std::size_t rows, std::size_t firstRow, std::size_t lastRow,
                  std::size_t firstColumn, std::size_t lastColumn, std::size_t width) {
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < 80; ++column) {
            // The window counts from 1 and the image from 0: with a first row of 11, row 0 of the
            // screen shows art row 10.
            const std::size_t artRow = firstRow - 1 + row;
            const std::size_t artColumn = firstColumn - 1 + column;
            // A last row counted from 1 is also the first row left out counted from 0, hence the
            // plain less-than. The width caps the columns: for columns 195-210 of art 200 wide,
            // art columns 194 to 199 are kept and the other 74 cells of the row must be blank.
            const bool kept = artRow < lastRow && artColumn < std::min(lastColumn, width);
            const std::size_t at = row * kRowBytes + column * 2;
            ASSERT_EQ(cells[at], kept ? characterOf(artColumn) : 0x20) << "row " << row << ", column " << column;
            ASSERT_EQ(cells[at + 1], kept ? attributeOf(artRow) : 0x07) << "row " << row << ", column " << column;
        }
    }
}

TEST(TallArtImport, AWindowChoosesTheRowsAndColumnsKept) {
    // 200 columns by 100 rows.
    const Bytes image = xbinImage(200, 100);
    // A window is written as first row, last row, first column, last column, then whether rows and
    // whether columns were chosen. A last of 0 goes with a side that was not chosen.
    const struct Case {
        const char* name;
        ArtWindow window;
        std::size_t tallRows;  // 0: a standard screen
        std::size_t lastRow;   // the last row kept, from 1
        // Counted from 1 like lastRow; it is 80 where no columns are chosen, since that is all a
        // row holds.
        std::size_t lastColumn;
        const char* warning;  // a fragment of a warning, or nullptr for none about the size
    } cases[] = {
        {"everything", {}, 100, 100, 80, "keeps all 100 rows"},
        {"rows 1-25: a standard screen", {1, 25, 1, 0, true, false}, 0, 25, 80, nullptr},
        {"rows 11-60", {11, 60, 1, 0, true, false}, 50, 60, 80, nullptr},
        {"rows 80-150: to the art's end", {80, 150, 1, 0, true, false}, 0, 100, 80, nullptr},
        {"rows 70-100", {70, 100, 1, 0, true, false}, 31, 100, 80, nullptr},
        {"columns 101-180", {1, 0, 101, 180, false, true}, 100, 100, 180, "keeps all 100 rows"},
        {"columns 195-210: past the art's edge", {1, 0, 195, 210, false, true}, 100, 100, 210, "keeps all"},
        {"20 columns of 30 rows", {31, 60, 41, 60, true, true}, 30, 60, 60, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const ImportedScreen screen = importOrFail(image, ScreenFormat::XBin, test.window);
        // With 0 rows expected this also proves tallCells empty. Rows 80-150 end at the art's row
        // 100, which leaves 21 rows, so they make a standard screen and not a tall one.
        ASSERT_EQ(screen.tallCells.size(), test.tallRows * kRowBytes);
        const std::vector<uint8_t> shown(screen.cells.begin(), screen.cells.end());
        // The standard screen is checked over all 25 rows in every case, so a window of fewer rows
        // must be padded with blanks: rows 80-100 fill 21 and leave 4.
        expectWindow(shown, 25, test.window.firstRow, test.lastRow, test.window.firstColumn, test.lastColumn, 200);
        expectWindow(screen.tallCells, test.tallRows, test.window.firstRow, test.lastRow, test.window.firstColumn,
                     test.lastColumn, 200);
        // Cropping is reported only when nobody asked for it: the same 200-column art gives no
        // such warning once columns are chosen, even though most of them are dropped.
        EXPECT_EQ(hasWarning(screen, "columns past 80 are cropped"), !test.window.columnsChosen) << allWarnings(screen);
        if (test.warning != nullptr) {
            EXPECT_TRUE(hasWarning(screen, test.warning)) << allWarnings(screen);
        } else {
            EXPECT_FALSE(hasWarning(screen, "rows high")) << allWarnings(screen);
        }
    }
}

TEST(TallArtImport, AWindowPastTheArtIsRefused) {
    const Bytes image = xbinImage(200, 100);
    const struct Case {
        const char* name;
        ArtWindow window;
        const char* fragment;
    } cases[] = {
        {"rows past the last",
         {101, 120, 1, 0, true, false},
         "--rows 101-120 starts past the art's last row (it has 100 rows)"},
        {"columns past the last",
         {1, 0, 201, 210, false, true},
         "--columns 201-210 starts past the art's last column (it is 200 columns wide)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ImportedScreen screen;
        // A marker value: a refused import must leave the caller's screen as it was, which the
        // check for 7 below shows.
        screen.artRows = 7;
        std::string error;
        EXPECT_FALSE(imports(image, ScreenFormat::XBin, test.window, screen, error));
        EXPECT_NE(error.find(test.fragment), std::string::npos) << error;
        EXPECT_EQ(screen.artRows, 7u);
    }
}

TEST(TallArtImport, AnsiAndTextKeepTheirRowsPast25) {
    // Row 30 coloured blue to its end by erasing in the line, then a
    // character on row 31: both kept, and the art is 31 rows high.
    const std::string ansi = std::string(29, '\n') + "\x1b[44m\x1b[K\n\x1b[0mZ";
    // The 29 line feeds put the cursor on row 30. Erasing in the line doesn't move the cursor, so
    // it is still in the first column when the next line feed takes it to row 31, where Z lands.
    const ImportedScreen drawn = importOrFail(Bytes(ansi.begin(), ansi.end()), ScreenFormat::Ansi);
    ASSERT_EQ(drawn.tallCells.size(), 31 * kRowBytes);
    for (std::size_t column = 0; column < 80; ++column) {
        // 0x17 is the blue background (1) over the default grey foreground (7): erased cells take
        // the colour current at the time, and so count as drawn.
        EXPECT_EQ(drawn.tallCells[29 * kRowBytes + column * 2 + 1], 0x17) << column;
    }
    EXPECT_EQ(drawn.tallCells[30 * kRowBytes], 'Z');
    // Erasing the whole display starts the art again at 25 rows.
    const std::string erased = ansi + "\x1b[2JA";
    EXPECT_TRUE(importOrFail(Bytes(erased.begin(), erased.end()), ScreenFormat::Ansi).tallCells.empty());

    std::string text;
    for (int line = 1; line <= 30; ++line) {
        text += "line " + std::to_string(line) + "\n";
    }
    const ImportedScreen lines = importOrFail(Bytes(text.begin(), text.end()), ScreenFormat::Text);
    ASSERT_EQ(lines.tallCells.size(), 30 * kRowBytes);
    EXPECT_EQ(std::string(lines.tallCells.begin() + 29 * kRowBytes, lines.tallCells.begin() + 29 * kRowBytes + 14),
              std::string("l\x07i\x07n\x07"
                          "e\x07 \x07"
                          "3\x07"
                          "0\x07",
                          14));
}

TEST(TallArtImport, RowsPastTheMostAPresentationHoldsAreCropped) {
    // A raw screen of 65,540 rows, each row's first character its number.
    constexpr std::size_t kRows = 65'540;
    Bytes bin(kRows * kRowBytes, 0x07);
    for (std::size_t row = 0; row < kRows; ++row) {
        // Only the low byte of the row number fits, so it repeats every 256 rows, but neighbouring
        // rows still differ.
        bin[row * kRowBytes] = static_cast<uint8_t>(row);
    }
    const ImportedScreen screen = importOrFail(bin, ScreenFormat::Binary);
    ASSERT_EQ(screen.tallCells.size(), 65'535 * kRowBytes);
    // The last row kept is index 65,534, whose low byte is 254; a crop one row out at either end
    // would show another value.
    EXPECT_EQ(screen.tallCells[65'534 * kRowBytes], static_cast<uint8_t>(65'534));
    EXPECT_TRUE(hasWarning(screen, "the art is 65,540 rows high; keeps its first 65,535")) << allWarnings(screen);
    // Rows chosen past them are refused.
    ImportedScreen chosen;
    std::string error;
    // Unlike the whole art, which is cropped with a warning, a chosen range that reaches too far
    // fails outright.
    EXPECT_FALSE(imports(bin, ScreenFormat::Binary, {65'530, 65'540, 1, 0, true, false}, chosen, error));
    EXPECT_NE(error.find("reaches past row 65,535"), std::string::npos) << error;
    EXPECT_TRUE(imports(bin, ScreenFormat::Binary, {65'500, 65'535, 1, 0, true, false}, chosen, error)) << error;
    // Both ends are included: 65,535 - 65,500 + 1 = 36 rows.
    EXPECT_EQ(chosen.tallCells.size(), 36 * kRowBytes);
}

}  // namespace
