// Importing a person's art as the presentation's screen: the real artwork in
// its three formats (which must agree cell for cell), SAUCE records, ANSI
// sequences and XBin runs made by hand so that each exposes one way of
// misreading them, text, inputs that must be refused, and every truncation
// of the real files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "author/importers/sauce.h"
#include "author/importers/screen_import.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace {

using author::ImportedScreen;
using author::ScreenFormat;
using Bytes = std::vector<uint8_t>;

// Runs art through author::importScreen and author::importScreenData and compares the resulting
// screen with cells worked out by hand or with the same art in another format. Input comes from
// fixture files or from small builders whose bytes are joined in file order: header, image, end
// marker, comments, record. characterAt and attributeAt look into the first 25 rows, while
// tallCells is read where rows below them count. The import helpers record a failed import without
// ending the test, so later checks then look at whatever screen was left.
constexpr std::size_t kColumns = 80;
// The rows that `cells` is read for: 25 rows of 80 cells, two bytes each, make 4000 bytes. Taller
// art keeps its further rows in tallCells.
constexpr std::size_t kRows = 25;

using testing_support::readBytes;

std::string artPath(const std::string& name) {
    return std::string(TEXTSHOW_ART_FIXTURES_DIR) + "/" + name;
}

// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value. A missing fixture therefore comes back empty, and a test that indexes into it first needs
// its own size check.
Bytes artFixture(const std::string& name) {
    Bytes bytes = readBytes(artPath(name));
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// Takes the string's full length, so NULs inside it survive, provided the string was built with an
// explicit length. A plain literal ends at its first NUL before it gets here.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes concatenated(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Cells lie row after row, the character before its attribute: row 2, column 3 is cell 163, at
// byte 326. Neither index is checked, so callers stay within 25 rows and 80 columns.
uint8_t characterAt(const ImportedScreen& screen, std::size_t row, std::size_t column) {
    return screen.cells[(row * kColumns + column) * 2];
}

uint8_t attributeAt(const ImportedScreen& screen, std::size_t row, std::size_t column) {
    return screen.cells[(row * kColumns + column) * 2 + 1];
}

// Looks for a part of a warning, so a test pins the words that matter to it and not the whole
// sentence. An empty fragment would match any warning.
bool hasWarning(const ImportedScreen& screen, const std::string& fragment) {
    for (const std::string& warning : screen.warnings) {
        if (warning.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Shown when a check on the warnings fails; the brackets keep neighbouring warnings apart.
std::string allWarnings(const ImportedScreen& screen) {
    std::string text;
    for (const std::string& warning : screen.warnings) {
        text += "[" + warning + "] ";
    }
    return text;
}

// For bytes with no file behind them: the caller names the format, and no extension plays a part.
// When the import fails, the error is reported and the screen is returned all the same.
ImportedScreen importOrFail(const Bytes& bytes, ScreenFormat format) {
    ImportedScreen screen;
    std::string error;
    EXPECT_TRUE(author::importScreenData(bytes, format, screen, error)) << error;
    return screen;
}

// Goes by path, so the choice of format is tested along with the reading.
ImportedScreen importFixture(const std::string& name) {
    ImportedScreen screen;
    std::string error;
    EXPECT_TRUE(author::importScreen(artPath(name), screen, error)) << error;
    return screen;
}

// The cells of rows [firstRow, firstRow + rowCount) of a raw image 80
// columns wide.
Bytes binRows(const Bytes& bin, std::size_t firstRow, std::size_t rowCount) {
    // The rows asked for must lie inside `bin`. Rows 31 to 54 of the 59-row image are bytes 4960
    // up to 8800 of 9440.
    const auto begin = bin.begin() + static_cast<std::ptrdiff_t>(firstRow * kColumns * 2);
    return Bytes(begin, begin + static_cast<std::ptrdiff_t>(rowCount * kColumns * 2));
}

// Compares the screen's rows [screenRow, screenRow + expected rows) with
// `expected`, cell by cell; where the screen holds a NUL the expected image
// may hold a space, which looks the same, so only the attributes are
// compared. Returns how many NUL cells were met.
std::size_t expectSameCells(const ImportedScreen& screen, std::size_t screenRow, const Bytes& expected,
                            const std::string& what) {
    std::size_t nulCells = 0;
    std::size_t mismatches = 0;
    for (std::size_t cell = 0; cell < expected.size() / 2; ++cell) {
        // `expected` is always 80 columns wide, so its cell 80 belongs to the next row, column 0.
        const std::size_t row = screenRow + cell / kColumns;
        const std::size_t column = cell % kColumns;
        const uint8_t character = characterAt(screen, row, column);
        const uint8_t attribute = attributeAt(screen, row, column);
        // The allowance runs one way: a NUL on the screen passes for a space, but a space on the
        // screen does not pass for an expected NUL. Attributes must match in both branches, as a
        // blank still shows its background.
        const bool same = character == 0
                              ? (expected[cell * 2] == 0x20 || expected[cell * 2] == 0) &&
                                    attribute == expected[cell * 2 + 1]
                              : character == expected[cell * 2] && attribute == expected[cell * 2 + 1];
        // Counted whether or not the cell matched, so a caller can tell that the art really put
        // NULs where it looked.
        nulCells += character == 0 ? 1 : 0;
        // The increment runs only for a cell that differs. The first five are printed in full, and
        // the total is checked after the loop, so a shifted image does not flood the log.
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << what << ": row " << row << " column " << column << " holds "
                          << int{character} << "/" << int{attribute} << ", expected "
                          << int{expected[cell * 2]} << "/" << int{expected[cell * 2 + 1]};
        }
    }
    EXPECT_EQ(mismatches, 0U) << what;
    return nulCells;
}

// ---------------------------------------------------------------------------
// The real art.

TEST(ScreenImportFixtures, EndoomBinIsExactlyItsBytes) {
    const Bytes bin = artFixture("endoom.bin");
    // The comparison below takes its length from the screen's cells, so the file must be known to
    // hold as many bytes first.
    ASSERT_EQ(bin.size(), 4000U);
    const ImportedScreen screen = importFixture("endoom.bin");
    EXPECT_TRUE(std::equal(screen.cells.begin(), screen.cells.end(), bin.begin()));
    EXPECT_TRUE(screen.warnings.empty()) << allWarnings(screen);
    EXPECT_FALSE(screen.sauce);
    EXPECT_FALSE(screen.font);
    EXPECT_FALSE(screen.iceColours);
}

TEST(ScreenImportFixtures, BinOf59RowsKeepsTheFirst25) {
    const Bytes bin = artFixture("bs-alove.bin");
    // 59 rows of 160 bytes are 9440, more than the screen's cells; the comparison below covers
    // just the part that fits.
    ASSERT_EQ(bin.size(), 59U * kColumns * 2);
    const ImportedScreen screen = importFixture("bs-alove.bin");
    EXPECT_TRUE(std::equal(screen.cells.begin(), screen.cells.end(), bin.begin()));
    EXPECT_TRUE(hasWarning(screen, "59 rows high; keeps all 59 rows; scrolls at the prompt")) << allWarnings(screen);
    EXPECT_EQ(screen.warnings.size(), 1U) << allWarnings(screen);
}

TEST(ScreenImportFixtures, AnsiAgreesWithTheBinOnTheFirst25Rows) {
    const Bytes bin = artFixture("bs-alove.bin");
    const ImportedScreen screen = importFixture("bs-alove.ans");
    // The count of NULs is dropped here: they lie below these 25 rows, and the test after this one
    // brings them into view.
    expectSameCells(screen, 0, binRows(bin, 0, kRows), "bs-alove.ans");
    EXPECT_TRUE(hasWarning(screen, "59 rows high; keeps all 59 rows; scrolls at the prompt")) << allWarnings(screen);
    EXPECT_EQ(screen.warnings.size(), 1U) << allWarnings(screen);
    EXPECT_FALSE(screen.iceColours);
    EXPECT_FALSE(screen.font);
}

// The .ans's NUL cells lie on row 40. Turning its first 30 line ends into
// bare CRs draws its first 31 rows over one another on row 0 and brings rows
// 31-54 up to rows 1-24, with the colours in force as before.
TEST(ScreenImportFixtures, AnsiNulCellsShowTheBinsAttributes) {
    const Bytes bin = artFixture("bs-alove.bin");
    Bytes ansi = artFixture("bs-alove.ans");
    std::size_t turned = 0;
    // Stops one byte early so that looking at the next byte stays inside the vector. The size is
    // read again on each pass because every erase shortens it.
    for (std::size_t at = 0; at + 1 < ansi.size() && turned < 30; ++at) {
        if (ansi[at] == '\r' && ansi[at + 1] == '\n') {
            // Takes out the LF and leaves the CR, which returns to column 0 without moving down.
            // `at` still points at the CR, so the next pass goes on with the byte after it.
            ansi.erase(ansi.begin() + static_cast<std::ptrdiff_t>(at) + 1);
            ++turned;
        }
    }
    // With fewer line ends turned, the art's rows would land elsewhere and the comparison below
    // would be off by whole rows.
    ASSERT_EQ(turned, 30U);
    const ImportedScreen screen = importOrFail(ansi, ScreenFormat::Ansi);
    // Starts at screen row 1, because row 0 holds many rows drawn over one another. Art row 40
    // comes out on screen row 10.
    const std::size_t nulCells = expectSameCells(screen, 1, binRows(bin, 31, 24), "rows 31-54");
    // Shows that the NUL cells were really met; with none on the screen, the comparison would pass
    // without trying them.
    EXPECT_EQ(nulCells, 9U);
}

TEST(ScreenImportFixtures, XBinEqualsTheBinAndCarriesItsFont) {
    const Bytes bin = artFixture("bs-alove.bin");
    const Bytes xbin = artFixture("bs-alove.xb");
    const ImportedScreen screen = importFixture("bs-alove.xb");
    EXPECT_TRUE(std::equal(screen.cells.begin(), screen.cells.end(), bin.begin()));
    // Ends the test if there is no font, since the lines below dereference it.
    ASSERT_TRUE(screen.font);
    // The font follows the 11-byte header and the 48-byte palette.
    ASSERT_GE(xbin.size(), 59U + 4096U);
    EXPECT_TRUE(std::equal(screen.font->begin(), screen.font->end(), xbin.begin() + 59));
    // Glyph 1 is the VGA's smiling face: a font read one glyph or one line
    // out of place fails here.
    const std::array<uint8_t, 16> smiley = {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,
                                            0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00};
    // A glyph is 16 bytes, so glyph 1 starts at byte 16.
    EXPECT_TRUE(std::equal(smiley.begin(), smiley.end(), screen.font->begin() + 16));
    // Its palette holds the VGA's own colours: nothing for the extension.
    EXPECT_FALSE(screen.palette);
    EXPECT_EQ(screen.fontHeight, 16U);
    // The same font reaches the screen twice, as the block in `font` and as fontGlyphs with its
    // height; both must hold the file's bytes.
    EXPECT_TRUE(std::equal(screen.fontGlyphs.begin(), screen.fontGlyphs.end(), xbin.begin() + 59,
                           xbin.begin() + 59 + 4096));
    EXPECT_TRUE(hasWarning(screen, "59 rows high")) << allWarnings(screen);
    // Its non-blink flag is set, and its bright backgrounds are counted
    // over every row kept, the tall screen's.
    EXPECT_TRUE(screen.iceColours);
    std::size_t bright = 0;
    // Attributes are the odd bytes, hence the start at 1 and the step of 2. Bit 7 marks a bright
    // background when blinking is off.
    for (std::size_t at = 1; at < screen.tallCells.size(); at += 2) {
        bright += (screen.tallCells[at] & 0x80) != 0 ? 1U : 0U;
    }
    EXPECT_EQ(screen.brightBackgroundCells, bright);
}

TEST(ScreenImportFixtures, AnsiWithTheIceFlagSaysSo) {
    const ImportedScreen screen = importFixture("bs-ansilove.ans");
    EXPECT_TRUE(screen.iceColours);
    ASSERT_TRUE(screen.sauce);
    EXPECT_EQ(screen.sauce->tInfo2, 23U);
    // Bit 0 of the flags is the one that turns iCE colours on, and iceColours above must follow
    // it.
    EXPECT_EQ(screen.sauce->flags & 0x01, 0x01);
}

TEST(ScreenImportFixtures, SauceOfTheAnsiIsRead) {
    const Bytes ansi = artFixture("bs-alove.ans");
    author::SauceRecord record;
    std::size_t contentLength = 0;
    ASSERT_TRUE(author::readSauce(ansi, record, contentLength));
    EXPECT_EQ(record.title, "ansilove");
    EXPECT_EQ(record.author, "burps");
    EXPECT_EQ(record.group, "fuel");
    EXPECT_EQ(record.date, "20171019");
    EXPECT_EQ(record.dataType, 1U);
    EXPECT_EQ(record.fileType, 1U);
    EXPECT_EQ(record.tInfo1, 80U);
    EXPECT_EQ(record.tInfo2, 59U);
    // 0x12 is binary 10010: bit 0 is clear, so no iCE colours, which fits the check on this file's
    // screen above. The bits over it give 8-dot letters and square pixels.
    EXPECT_EQ(record.flags, 0x12U);
    EXPECT_TRUE(record.comments.empty());
    // The art, then Ctrl-Z and the 128-byte record.
    EXPECT_EQ(contentLength, ansi.size() - 129);

    // The importer has to hand on the record it read, not just cut it from the art.
    const ImportedScreen screen = importFixture("bs-alove.ans");
    ASSERT_TRUE(screen.sauce);
    EXPECT_EQ(screen.sauce->title, "ansilove");
    EXPECT_EQ(screen.sauce->author, "burps");
}

// ---------------------------------------------------------------------------
// SAUCE records made by hand.

struct SauceFields {
    std::string title = "Title";
    uint8_t dataType = 1;
    uint8_t fileType = 1;
    // The width in columns for character art. BinImport's cases change it to 160, 40 or 0.
    uint16_t tInfo1 = 80;
    // Just the number written in the record. The comment block is added by the case itself, so the
    // two can disagree.
    uint8_t commentCount = 0;
    uint8_t flags = 0;
};

Bytes sauceRecord(const SauceFields& fields) {
    // Text fields are padded with spaces. The bytes from 90 on are numbers and the font name,
    // which the loop below sets to zero; spaces left there would read as large numbers and a font
    // name of blanks.
    Bytes record(128, ' ');
    std::memcpy(record.data(), "SAUCE00", 7);
    // The title field is 35 bytes, so a longer title is cut before it reaches the author's field
    // at 42.
    std::memcpy(record.data() + 7, fields.title.data(), std::min<std::size_t>(fields.title.size(), 35));
    std::memcpy(record.data() + 42, "Author", 6);
    std::memcpy(record.data() + 62, "Group", 5);
    std::memcpy(record.data() + 82, "19960801", 8);
    for (std::size_t at = 90; at < 128; ++at) {
        record[at] = 0;
    }
    record[94] = fields.dataType;
    record[95] = fields.fileType;
    // Low byte first: a width of 160 is written A0 00, and 300 would be 2C 01.
    record[96] = static_cast<uint8_t>(fields.tInfo1 & 0xFF);
    record[97] = static_cast<uint8_t>(fields.tInfo1 >> 8);
    record[104] = fields.commentCount;
    record[105] = fields.flags;
    return record;
}

// Each line fills 64 bytes, cut or padded with spaces, so two lines make a block of 5 + 128 = 133
// bytes. The count is not stored here; the record has to name it.
Bytes commentBlock(const std::vector<std::string>& lines) {
    Bytes block = bytesOf("COMNT");
    for (const std::string& line : lines) {
        Bytes padded(64, ' ');
        std::memcpy(padded.data(), line.data(), std::min<std::size_t>(line.size(), 64));
        block = concatenated(block, padded);
    }
    return block;
}

// contentLength is how many bytes at the front are art, so it leaves out the Ctrl-Z, the comment
// block and the record.
struct SauceCase {
    const char* name;
    Bytes bytes;
    bool found;
    std::size_t contentLength;
    std::vector<std::string> comments;
    std::string title;
};

TEST(Sauce, ReadsRecordsAndCommentBlocks) {
    const Bytes art = bytesOf("ART!");
    SauceFields twoComments;
    twoComments.commentCount = 2;
    SauceFields paddedWithNuls;
    paddedWithNuls.title = std::string("Nul padded\0\0\0 ", 14);
    // The length is given so that the NULs stay in: 10 letters, three NULs and a space. Both kinds
    // of padding must go, even mixed.
    SauceFields highBytes;
    // Code page 437 bytes, expected back as UTF-8: B0 and DB are the light shade and the full
    // block, 82 is an e with an acute accent.
    highBytes.title = "\xB0\xDB caf\x82";
    const std::vector<SauceCase> cases = {
        {"no record", art, false, 4, {}, ""},
        {"shorter than a record", Bytes(100, 'S'), false, 100, {}, ""},
        {"record after Ctrl-Z", concatenated(concatenated(art, {0x1A}), sauceRecord({})), true, 4, {},
         "Title"},
        {"record without Ctrl-Z", concatenated(art, sauceRecord({})), true, 4, {}, "Title"},
        {"record alone", sauceRecord({}), true, 0, {}, "Title"},
        {"two comment lines",
         concatenated(concatenated(concatenated(art, {0x1A}), commentBlock({"first line", "second"})),
                      sauceRecord(twoComments)),
         true, 4, {"first line", "second"}, "Title"},
        // The record says two comments but no "COMNT" block stands before it:
        // the bytes before the record are all art.
        {"comments named but missing", concatenated(bytesOf(std::string(200, 'x')), sauceRecord(twoComments)),
         true, 200, {}, "Title"},
        {"comments named, file too short for them", concatenated(art, sauceRecord(twoComments)), true, 4,
         {}, "Title"},
        {"title padded with NULs", concatenated(art, sauceRecord(paddedWithNuls)), true, 4, {},
         "Nul padded"},
        {"code page 437 title", concatenated(art, sauceRecord(highBytes)), true, 4, {},
         "\u2591\u2588 caf\u00e9"},
    };
    for (const SauceCase& sauceCase : cases) {
        SCOPED_TRACE(sauceCase.name);
        author::SauceRecord record;
        // A value no case expects. The length has to be set even when no record is found, where it
        // is the whole file: 4 and 100 in the first two cases.
        std::size_t contentLength = 12345;
        EXPECT_EQ(author::readSauce(sauceCase.bytes, record, contentLength), sauceCase.found);
        EXPECT_EQ(contentLength, sauceCase.contentLength);
        // Checked for files without a record too, which must leave the comments and the title
        // empty.
        EXPECT_EQ(record.comments, sauceCase.comments);
        EXPECT_EQ(record.title, sauceCase.title);
        if (sauceCase.found) {
            EXPECT_EQ(record.author, "Author");
            EXPECT_EQ(record.group, "Group");
            EXPECT_EQ(record.date, "19960801");
        }
    }
}

// ---------------------------------------------------------------------------
// ANSI made by hand.

struct CellCheck {
    // Rows and columns count from 0 here, while ANSI positions count from 1: ESC[10;20H lands on
    // row 9, column 19.
    std::size_t row;
    std::size_t column;
    uint8_t character;
    uint8_t attribute;
};

// The cells drawn as `cells` says, and the one warning whose fragment
// `warning` is (none when it is empty).
void expectDrawn(const ImportedScreen& screen, const std::vector<CellCheck>& cells, const std::string& warning) {
    for (const CellCheck& check : cells) {
        EXPECT_EQ(characterAt(screen, check.row, check.column), check.character)
            << "character at row " << check.row << " column " << check.column;
        EXPECT_EQ(attributeAt(screen, check.row, check.column), check.attribute)
            << "attribute at row " << check.row << " column " << check.column;
    }
    // An empty fragment demands no warnings at all; otherwise there must be exactly one. A stray
    // warning therefore fails a case even when its cells are right.
    if (warning.empty()) {
        EXPECT_TRUE(screen.warnings.empty()) << allWarnings(screen);
    } else {
        EXPECT_EQ(screen.warnings.size(), 1U) << allWarnings(screen);
        EXPECT_TRUE(hasWarning(screen, warning)) << allWarnings(screen);
    }
}

struct AnsiCase {
    const char* name;
    std::string ansi;
    // Just the cells that tell a right reading from a wrong one; the rest of the screen goes
    // unchecked.
    std::vector<CellCheck> cells;
    std::string warning;  // a fragment of the one warning expected; empty: none
};

std::string esc(const std::string& sequence) { return "\x1B[" + sequence; }

// Moves count from where the last character left the cursor: after "A" it is at column 1, so
// ESC[5C puts "B" at 6. Moves stop at the edges, but writing in column 79 goes on to the next row.
TEST(AnsiImport, DrawsHandMadeSequences) {
    // A full row puts the cursor on the next row at once, so a CR LF after it moves down once
    // more: the letter that follows lands on row 2 and row 1 stays blank.
    const std::string eighty(80, 'a');
    // Attributes are built as background * 16 + foreground, with 8 for bold and 0x80 for blink.
    // Cyan 3 on red 4 with blink is 0x43 + 0x80 = 0xC3. Inverse swaps the colours but leaves bold
    // with the foreground: bold red 4 on green 2 turns into green on red, 0x4A.
    const std::vector<AnsiCase> cases = {
        // Cursor moves.
        {"right", "A" + esc("5C") + "B", {{0, 0, 'A', 7}, {0, 6, 'B', 7}, {0, 1, ' ', 7}}, ""},
        {"right by default one", "A" + esc("C") + "B", {{0, 2, 'B', 7}}, ""},
        {"right by zero is one", "A" + esc("0C") + "B", {{0, 2, 'B', 7}}, ""},
        {"right stops at column 79", esc("200C") + "XY", {{0, 79, 'X', 7}, {1, 0, 'Y', 7}}, ""},
        {"down", esc("3B") + "X", {{3, 0, 'X', 7}}, ""},
        {"up", esc("5B") + esc("2A") + "X", {{3, 0, 'X', 7}}, ""},
        {"up stops at row 0", "ab" + esc("7A") + "X", {{0, 2, 'X', 7}}, ""},
        {"left", "abcd" + esc("3D") + "X", {{0, 0, 'a', 7}, {0, 1, 'X', 7}, {0, 2, 'c', 7}}, ""},
        {"left stops at column 0", "ab" + esc("9D") + "X", {{0, 0, 'X', 7}, {0, 1, 'b', 7}}, ""},
        {"position", esc("10;20H") + "Y", {{9, 19, 'Y', 7}}, ""},
        {"position with f", esc("5;7f") + "Z", {{4, 6, 'Z', 7}}, ""},
        {"position row only", esc("3H") + "Z", {{2, 0, 'Z', 7}}, ""},
        {"position column only", esc(";4H") + "Z", {{0, 3, 'Z', 7}}, ""},
        {"home", esc("3;4H") + "ab" + esc("H") + "X", {{0, 0, 'X', 7}, {2, 3, 'a', 7}}, ""},
        {"position past the right edge", esc("2;200H") + "Z", {{1, 79, 'Z', 7}}, ""},
        {"save and restore", "ab" + esc("s") + esc("5;5H") + "X" + esc("u") + "Y",
         {{0, 2, 'Y', 7}, {4, 4, 'X', 7}}, ""},
        {"restore without save goes home", "ab" + esc("u") + "Y", {{0, 0, 'Y', 7}}, ""},
        // Colours: ANSI numbers red 1, green 2, yellow 3, blue 4 are the
        // PC's 4, 2, 6, 1, so a red/blue swap shows.
        {"red", esc("31m") + "R", {{0, 0, 'R', 0x04}}, ""},
        {"blue", esc("34m") + "B", {{0, 0, 'B', 0x01}}, ""},
        {"cyan", esc("36m") + "C", {{0, 0, 'C', 0x03}}, ""},
        {"yellow on blue", esc("33;44m") + "Y", {{0, 0, 'Y', 0x16}}, ""},
        {"magenta on red", esc("35;41m") + "M", {{0, 0, 'M', 0x45}}, ""},
        {"bold green", esc("1;32m") + "G", {{0, 0, 'G', 0x0A}}, ""},
        {"bold alone", esc("1m") + "W", {{0, 0, 'W', 0x0F}}, ""},
        {"blink cyan on red", esc("5;36;41m") + "C", {{0, 0, 'C', 0xC3}}, ""},
        {"inverse", esc("7m") + "I", {{0, 0, 'I', 0x70}}, ""},
        {"inverse bold red on green", esc("1;7;31;42m") + "I", {{0, 0, 'I', 0x4A}}, ""},
        {"reset", esc("1;5;7;31;42m") + "a" + esc("0m") + "b", {{0, 1, 'b', 0x07}}, ""},
        {"empty is reset", esc("1;31m") + "a" + esc("m") + "b", {{0, 0, 'a', 0x0C}, {0, 1, 'b', 0x07}}, ""},
        {"defaults", esc("31;41m") + esc("39;49m") + "D", {{0, 0, 'D', 0x07}}, ""},
        {"one default", esc("31;41m") + esc("39m") + "D", {{0, 0, 'D', 0x40 | 0x07}}, ""},
        {"bold, blink and inverse off", esc("1;5;7m") + esc("22;25;27m") + "N", {{0, 0, 'N', 0x07}}, ""},
        {"colours carry across lines", esc("32m") + "a\r\nb", {{1, 0, 'b', 0x02}}, ""},
        {"extended colour numbers are not renditions", esc("38;5;1m") + "X", {{0, 0, 'X', 0x07}},
         "ESC[38;5;1m"},
        // Line ends, wrapping and other bytes.
        {"carriage return", "abc\rX", {{0, 0, 'X', 7}, {0, 1, 'b', 7}}, ""},
        {"line feed starts the next line", "abc\nX", {{1, 0, 'X', 7}}, ""},
        {"CR LF", "abc\r\nX", {{1, 0, 'X', 7}}, ""},
        {"wrap after column 79", eighty + "b", {{0, 79, 'a', 7}, {1, 0, 'b', 7}}, ""},
        {"a full line then CR LF leaves a row", eighty + "\r\nc", {{1, 0, ' ', 7}, {2, 0, 'c', 7}}, ""},
        {"tab", "a\tb\tc", {{0, 8, 'b', 7}, {0, 16, 'c', 7}, {0, 1, ' ', 7}}, ""},
        {"tab near the end wraps", esc("75C") + "\tb", {{1, 0, 'b', 7}}, ""},
        {"NUL is glyph 0", std::string("a\0b", 3), {{0, 1, 0x00, 7}, {0, 2, 'b', 7}}, ""},
        {"control codes are glyphs", "\x01\x07\x08\x19", {{0, 0, 1, 7}, {0, 1, 7, 7}, {0, 2, 8, 7}, {0, 3, 0x19, 7}},
         ""},
        {"Ctrl-Z ends the art", "ab\x1A" "cd", {{0, 1, 'b', 7}, {0, 2, ' ', 7}}, ""},
        // Erasing, in the current attribute.
        {"erase screen", esc("44m") + "abc" + esc("2J") + "X",
         {{0, 0, 'X', 0x17}, {0, 1, ' ', 0x17}, {24, 79, ' ', 0x17}}, ""},
        {"erase to end of screen", esc("3;5H") + "abc" + esc("1;1H") + "top" + esc("3;6H") + esc("J"),
         {{0, 0, 't', 7}, {2, 4, 'a', 7}, {2, 5, ' ', 7}, {2, 6, ' ', 7}}, ""},
        {"erase to start of screen", "top" + esc("3;5H") + "abc" + esc("3;6H") + esc("1J"),
         {{0, 0, ' ', 7}, {2, 4, ' ', 7}, {2, 5, ' ', 7}, {2, 6, 'c', 7}}, ""},
        {"erase to end of line", "abcdef" + esc("3D") + esc("41m") + esc("K"),
         {{0, 2, 'c', 7}, {0, 3, ' ', 0x47}, {0, 79, ' ', 0x47}}, ""},
        {"erase to start of line", "abcdef" + esc("3D") + esc("1K"),
         {{0, 0, ' ', 7}, {0, 3, ' ', 7}, {0, 4, 'e', 7}}, ""},
        {"erase line", "abcdef\r\nxy" + esc("A") + esc("2K"), {{0, 5, ' ', 7}, {1, 0, 'x', 7}}, ""},
        // What is not drawn is said.
        {"rows past 25", std::string(30, '\n') + "Z" + esc("H") + "Y", {{0, 0, 'Y', 7}}, "31 rows high"},
        {"private sequence", esc("?7h") + "X", {{0, 0, 'X', 7}}, "ESC[?7h"},
        {"unknown final byte", esc("5n") + "X", {{0, 0, 'X', 7}}, "ESC[5n"},
        {"two-byte escape", "\x1B" "cX", {{0, 0, 'X', 7}}, "ESCc"},
        {"sequence broken off by a control code", esc("12") + "\rX", {{0, 0, 'X', 7}}, "ESC[12"},
        {"sequence cut short by the end", "ab" + esc("1;3"), {{0, 1, 'b', 7}}, "ESC[1;3"},
    };
    // Each case starts from a new screen, so colours, the saved cursor position and warnings
    // cannot leak from one to the next.
    for (const AnsiCase& ansiCase : cases) {
        SCOPED_TRACE(ansiCase.name);
        const ImportedScreen screen = importOrFail(bytesOf(ansiCase.ansi), ScreenFormat::Ansi);
        expectDrawn(screen, ansiCase.cells, ansiCase.warning);
    }
}

TEST(AnsiImport, ListsEachIgnoredSequenceOnce) {
    // Four sequences, two of them different. The warning counts all four but lists each once, in
    // the order they first appear.
    const std::string ansi = esc("?7h") + esc("?7h") + esc("?33h") + "X" + esc("?7h");
    const ImportedScreen screen = importOrFail(bytesOf(ansi), ScreenFormat::Ansi);
    ASSERT_EQ(screen.warnings.size(), 1U) << allWarnings(screen);
    EXPECT_TRUE(hasWarning(screen, "ignored 4 escape sequence(s) that are not drawn: ESC[?7h, ESC[?33h"))
        << allWarnings(screen);
}

// ---------------------------------------------------------------------------
// .bin made by hand.

TEST(BinImport, PadsAShortImageWithBlanks) {
    // Five bytes are two cells and half of a third. The lone 'C' is not drawn: its cell is blank
    // like the rest, and the warning tells of it.
    const ImportedScreen screen = importOrFail({'A', 0x1F, 'B', 0x2E, 'C'}, ScreenFormat::Binary);
    EXPECT_EQ(characterAt(screen, 0, 0), 'A');
    EXPECT_EQ(attributeAt(screen, 0, 0), 0x1F);
    EXPECT_EQ(characterAt(screen, 0, 1), 'B');
    EXPECT_EQ(attributeAt(screen, 0, 1), 0x2E);
    EXPECT_EQ(characterAt(screen, 0, 2), ' ');
    EXPECT_EQ(attributeAt(screen, 0, 2), 0x07);
    EXPECT_EQ(characterAt(screen, 24, 79), ' ');
    EXPECT_EQ(attributeAt(screen, 24, 79), 0x07);
    EXPECT_TRUE(hasWarning(screen, "ends in the middle of a cell")) << allWarnings(screen);
}

// A binary image whose cell n holds character n % 256 and attribute n / 256
// + 1, so a cell from the wrong place shows.
Bytes numberedCells(std::size_t count) {
    Bytes bytes;
    for (std::size_t cell = 0; cell < count; ++cell) {
        bytes.push_back(static_cast<uint8_t>(cell % 256));
        // Cell 300 holds character 44 and attribute 2. Adding 1 keeps the attribute from being 0;
        // the largest image here, 480 cells, uses attributes 1 and 2.
        bytes.push_back(static_cast<uint8_t>(cell / 256 + 1));
    }
    return bytes;
}

TEST(BinImport, TakesItsWidthFromSauce) {
    struct WidthCase {
        const char* name;
        SauceFields fields;
        std::size_t width;
        // These cases need the fragment somewhere among the warnings, while nullptr demands that
        // there are none.
        const char* warning;  // a fragment of a warning expected, or nullptr
    };
    SauceFields wide;
    wide.tInfo1 = 160;
    SauceFields narrow;
    narrow.tInfo1 = 40;
    SauceFields binaryText;
    // For this data type the width comes from the file type, as half the number of columns: 30
    // means 60.
    binaryText.dataType = 5;
    binaryText.fileType = 30;  // 60 columns
    // Zero, so the 60 columns cannot have come from this field.
    binaryText.tInfo1 = 0;
    SauceFields noWidth;
    // With no width in the record, the usual 80 columns apply.
    noWidth.tInfo1 = 0;
    SauceFields ice;
    ice.flags = 0x01;
    const std::vector<WidthCase> cases = {
        {"160 columns", wide, 160, "160 columns wide; columns past 80 are cropped"},
        {"40 columns", narrow, 40, nullptr},
        {"binary text, 60 columns", binaryText, 60, nullptr},
        {"no width given", noWidth, 80, nullptr},
        {"iCE colours", ice, 80, nullptr},
    };
    for (const WidthCase& widthCase : cases) {
        SCOPED_TRACE(widthCase.name);
        // Three rows at the record's own width, so a reader that assumes 80 columns goes wrong
        // from row 1 on.
        const Bytes image = numberedCells(widthCase.width * 3);
        const ImportedScreen screen = importOrFail(
            concatenated(concatenated(image, {0x1A}), sauceRecord(widthCase.fields)), ScreenFormat::Binary);
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t column = 0; column < kColumns; ++column) {
                // Rows are as long in the file as the record says, so the width of the image, not
                // the screen's, leads to the next row. At 160 columns, row 1 starts at cell 160;
                // at 40, at cell 40.
                const std::size_t cell = row * widthCase.width + column;
                // A narrow image leaves the columns to its right blank. A wide one fills all 80,
                // and the rest of its row is skipped.
                const bool inside = column < widthCase.width;
                EXPECT_EQ(characterAt(screen, row, column), inside ? cell % 256 : ' ')
                    << "row " << row << " column " << column;
                EXPECT_EQ(attributeAt(screen, row, column), inside ? cell / 256 + 1 : 7)
                    << "row " << row << " column " << column;
            }
        }
        // The row below the image is blank, so neither the Ctrl-Z nor the record was drawn as
        // cells.
        EXPECT_EQ(characterAt(screen, 3, 0), ' ');
        EXPECT_EQ(screen.iceColours, (widthCase.fields.flags & 1) != 0);
        if (widthCase.warning == nullptr) {
            EXPECT_TRUE(screen.warnings.empty()) << allWarnings(screen);
        } else {
            EXPECT_TRUE(hasWarning(screen, widthCase.warning)) << allWarnings(screen);
        }
    }
}

// ---------------------------------------------------------------------------
// XBin made by hand.

Bytes xbinHeader(uint16_t width, uint16_t height, uint8_t fontHeight, uint8_t flags) {
    // Sizes are stored low byte first: 100 columns are 64 00. Nothing ties them to the data a case
    // adds, so a case can promise more cells than it brings.
    return {'X', 'B', 'I', 'N', 0x1A, static_cast<uint8_t>(width & 0xFF), static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>(height >> 8), fontHeight, flags};
}

// Single bits, joined with |. The palette and font flags promise 48 bytes and 256 glyphs before
// the image; kXBin512 doubles the glyphs.
constexpr uint8_t kXBinPalette = 0x01, kXBinFont = 0x02, kXBinCompressed = 0x04, kXBin512 = 0x10;

// In a run's first byte the top two bits choose the kind and the low six hold the count less one.
// 0x42 is kind 1 with 2 + 1 = 3 cells, and 0xC4 is kind 3 with 5. The four runs give 2 + 3 + 2 + 5
// = 12 cells for an image of 10, and the last two are dropped without a warning.
TEST(XBinImport, DecodesEachKindOfRun) {
    // An image 5 columns wide and 2 rows high, so a misplaced row shows.
    const Bytes runs = {
        0x01, 'a', 0x11, 'b', 0x12,  // no repeat: two cells
        0x42, 'c', 0x21, 0x22, 0x23, // one character, three attributes
        0x81, 0x34, 'd', 'e',        // one attribute, two characters
        0xC4, 'f', 0x4F,             // one cell five times, of which the image holds three
    };
    const ImportedScreen screen =
        importOrFail(concatenated(xbinHeader(5, 2, 16, kXBinCompressed), runs), ScreenFormat::XBin);
    // The last two entries lie just right of and just below the image, where the dropped cells of
    // the last run would show if they were drawn.
    const std::vector<CellCheck> expected = {
        {0, 0, 'a', 0x11}, {0, 1, 'b', 0x12}, {0, 2, 'c', 0x21}, {0, 3, 'c', 0x22}, {0, 4, 'c', 0x23},
        {1, 0, 'd', 0x34}, {1, 1, 'e', 0x34}, {1, 2, 'f', 0x4F}, {1, 3, 'f', 0x4F}, {1, 4, 'f', 0x4F},
        {0, 5, ' ', 0x07}, {2, 0, ' ', 0x07},
    };
    for (const CellCheck& check : expected) {
        EXPECT_EQ(characterAt(screen, check.row, check.column), check.character)
            << "row " << check.row << " column " << check.column;
        EXPECT_EQ(attributeAt(screen, check.row, check.column), check.attribute)
            << "row " << check.row << " column " << check.column;
    }
    EXPECT_TRUE(screen.warnings.empty()) << allWarnings(screen);
    EXPECT_FALSE(screen.font);
    EXPECT_FALSE(screen.iceColours);
}

// The first run fills row 0's 50 columns and goes on over columns 0 to 13 of row 1, as 50 + 14 =
// 64. The second takes the other 36, which completes the 100 cells. Columns from 50 on stay blank.
TEST(XBinImport, ARunOf64CellsCrossesRows) {
    // 0xFF: one cell 64 times, then 0xE3: another 36 times, over an image
    // 50 columns wide.
    const ImportedScreen screen = importOrFail(
        concatenated(xbinHeader(50, 2, 16, kXBinCompressed), {0xFF, 0xB1, 0x1E, 0xE3, 'z', 0x70}),
        ScreenFormat::XBin);
    EXPECT_EQ(characterAt(screen, 0, 49), 0xB1);
    EXPECT_EQ(characterAt(screen, 1, 13), 0xB1);
    EXPECT_EQ(attributeAt(screen, 1, 13), 0x1E);
    EXPECT_EQ(characterAt(screen, 1, 14), 'z');
    EXPECT_EQ(attributeAt(screen, 1, 49), 0x70);
    EXPECT_EQ(characterAt(screen, 0, 50), ' ');
}

TEST(XBinImport, CropsAWideUncompressedImage) {
    const ImportedScreen screen =
        importOrFail(concatenated(xbinHeader(100, 2, 16, 0), numberedCells(200)), ScreenFormat::XBin);
    EXPECT_EQ(characterAt(screen, 0, 79), 79);
    // Row 1 starts at cell 100, the image's width. Had the cropped columns been left unskipped,
    // cell 80 would stand here.
    EXPECT_EQ(characterAt(screen, 1, 0), 100);
    EXPECT_EQ(characterAt(screen, 1, 79), 179);
    EXPECT_TRUE(hasWarning(screen, "100 columns wide; columns past 80 are cropped")) << allWarnings(screen);
}

// The blocks follow in a fixed order: header, palette, font, image. A palette of the wrong length
// would shift the glyphs and the one cell after them, and the checks on both would fail.
TEST(XBinImport, CarriesThePaletteAndReadsTheFont) {
    // A palette of standard colours is left out, as the fixture's is, so this one has to differ to
    // be kept. 0x3F is 63, the highest six-bit value.
    Bytes palette(48, 0x3F);  // all white: not the standard colours
    Bytes font(4096);
    for (std::size_t at = 0; at < font.size(); ++at) {
        // From one glyph to the next the same line grows by 16 * 7 + 1 = 113. That is odd, so no
        // two of the 256 glyphs agree on a line, and a misplaced glyph shows.
        font[at] = static_cast<uint8_t>(at * 7 + at / 16);
    }
    const Bytes xbin = concatenated(
        concatenated(concatenated(xbinHeader(1, 1, 16, kXBinPalette | kXBinFont), palette), font), {'Q', 0x5A});
    const ImportedScreen screen = importOrFail(xbin, ScreenFormat::XBin);
    ASSERT_TRUE(screen.font);
    EXPECT_TRUE(std::equal(font.begin(), font.end(), screen.font->begin()));
    EXPECT_EQ(characterAt(screen, 0, 0), 'Q');
    EXPECT_EQ(attributeAt(screen, 0, 0), 0x5A);
    ASSERT_TRUE(screen.palette);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), screen.palette->begin()));
}

// ---------------------------------------------------------------------------
// Text.

struct TextCase {
    const char* name;
    std::string text;
    std::vector<CellCheck> cells;
    std::string warning;  // a fragment of the one warning expected; empty: none
};

TEST(TextImport, DrawsUtf8AsCodePage437) {
    // Ends in a line feed, yet counts as 30 rows: the last break does not start a row of its own.
    std::string thirtyLines;
    for (int line = 0; line < 30; ++line) {
        thirtyLines += "line\n";
    }
    // Characters are looked up in code page 437, so one of several UTF-8 bytes fills one cell.
    // Overlong lines are cropped here, not wrapped. The bytes after Ctrl-Z are not valid UTF-8,
    // and the case expects no warning, so they must not even be checked.
    const std::vector<TextCase> cases = {
        {"ASCII", "Hi there", {{0, 0, 'H', 7}, {0, 7, 'e', 7}, {0, 8, ' ', 7}}, ""},
        {"lines", "one\ntwo", {{1, 0, 't', 7}, {0, 3, ' ', 7}}, ""},
        {"CR LF", "one\r\ntwo\r\n", {{0, 3, ' ', 7}, {1, 0, 't', 7}, {1, 3, ' ', 7}}, ""},
        {"code page 437 characters", "\u00e9\u2591\u2588\u263a\u00a0",
         {{0, 0, 0x82, 7}, {0, 1, 0xB0, 7}, {0, 2, 0xDB, 7}, {0, 3, 0x01, 7}, {0, 4, 0xFF, 7}}, ""},
        {"tabs", "a\tb\n\tc\n1234567\td",
         {{0, 8, 'b', 7}, {1, 8, 'c', 7}, {2, 8, 'd', 7}, {0, 1, ' ', 7}}, ""},
        {"byte-order mark", "\xEF\xBB\xBFX", {{0, 0, 'X', 7}}, ""},
        {"Ctrl-Z ends the text", "ab\x1A\xFF\xFE", {{0, 1, 'b', 7}, {0, 2, ' ', 7}}, ""},
        {"lines past 25", thirtyLines, {{24, 0, 'l', 7}}, "the art is 30 rows high; keeps all 30 rows; scrolls at the prompt"},
        {"a wide line", "x\n" + std::string(100, 'w'), {{1, 79, 'w', 7}, {2, 0, ' ', 7}},
         "line 2 is 100 columns wide; columns past 80 are cropped"},
    };
    for (const TextCase& textCase : cases) {
        SCOPED_TRACE(textCase.name);
        const ImportedScreen screen = importOrFail(bytesOf(textCase.text), ScreenFormat::Text);
        expectDrawn(screen, textCase.cells, textCase.warning);
    }
}

// Code page 437 text, the scene's .asc, .nfo and .diz and a .txt that is
// not UTF-8: a glyph a byte, three kinds of line break, lines wrapping at
// column 80, the Ctrl-Z and a SAUCE record after the text honoured.
TEST(TextImport, DrawsCodePage437TextAByteAGlyph) {
    std::string thirtyLines;
    for (int line = 0; line < 30; ++line) {
        thirtyLines += "row\r\n";
    }
    struct Cp437Case {
        const char* name;
        // Given for each case, because the last one starts as ordinary text and changes to code
        // page 437 when it turns out not to be UTF-8.
        ScreenFormat format;
        Bytes bytes;
        std::vector<CellCheck> cells;
        std::string warning;  // a fragment of the one warning expected; empty: none
    };
    // A CR LF is one break, but LF CR is two: "d" is on row 3, row 4 is blank and "e" lands on row
    // 5. Unlike ANSI, a line of exactly 80 followed by CR LF takes a single row. The NUL is added
    // as a byte, since it would end the literal.
    const std::vector<Cp437Case> cases = {
        {"each byte a glyph", ScreenFormat::Cp437Text, concatenated(bytesOf("\xB0\xDB\x01\x7F\xFF"), {0x00, 'z'}),
         {{0, 0, 0xB0, 7}, {0, 1, 0xDB, 7}, {0, 2, 0x01, 7}, {0, 3, 0x7F, 7}, {0, 4, 0xFF, 7}, {0, 5, 0x00, 7}}, ""},
        {"CR, LF and CR LF each end a line", ScreenFormat::Cp437Text, bytesOf("a\rb\nc\r\nd\n\re"),
         {{0, 0, 'a', 7}, {1, 0, 'b', 7}, {2, 0, 'c', 7}, {3, 0, 'd', 7}, {4, 0, ' ', 7}, {5, 0, 'e', 7}}, ""},
        {"tabs to 8 columns", ScreenFormat::Cp437Text, bytesOf("a\tb\n1234567\tc"),
         {{0, 8, 'b', 7}, {0, 1, ' ', 7}, {1, 8, 'c', 7}}, ""},
        {"a long line wraps at column 80", ScreenFormat::Cp437Text, bytesOf(std::string(100, 'w') + "\nz"),
         {{0, 79, 'w', 7}, {1, 0, 'w', 7}, {1, 19, 'w', 7}, {1, 20, ' ', 7}, {2, 0, 'z', 7}}, ""},
        {"a line of 80 takes one row", ScreenFormat::Cp437Text, bytesOf(std::string(80, 'x') + "\r\ny"),
         {{0, 79, 'x', 7}, {1, 0, 'y', 7}}, ""},
        {"Ctrl-Z ends the text", ScreenFormat::Cp437Text, bytesOf("ab\x1A" "cd"), {{0, 1, 'b', 7}, {0, 2, ' ', 7}}, ""},
        {"rows past 25", ScreenFormat::Cp437Text, bytesOf(thirtyLines), {{24, 0, 'r', 7}},
         "the art is 30 rows high; keeps all 30 rows"},
        {"SAUCE record after the text", ScreenFormat::Cp437Text,
         concatenated(concatenated(bytesOf("\xDC\xDF\r\n"), Bytes{0x1A}), sauceRecord({})),
         {{0, 0, 0xDC, 7}, {0, 1, 0xDF, 7}, {0, 2, ' ', 7}, {1, 0, ' ', 7}}, ""},
        {"a .txt that is not UTF-8", ScreenFormat::Text, bytesOf("ok\n\xB0\xB1\xB2"),
         {{0, 0, 'o', 7}, {1, 0, 0xB0, 7}, {1, 2, 0xB2, 7}},
         "the text is not UTF-8 (line 2, column 1): read as code page 437"},
    };
    for (const Cp437Case& textCase : cases) {
        SCOPED_TRACE(textCase.name);
        const ImportedScreen screen = importOrFail(textCase.bytes, textCase.format);
        expectDrawn(screen, textCase.cells, textCase.warning);
    }
}

// ---------------------------------------------------------------------------
// Inputs that are refused.

struct RefusedCase {
    const char* name;
    ScreenFormat format;
    Bytes bytes;
    const char* fragment;
};

TEST(ScreenImportRefuses, BadInputs) {
    const Bytes xbin = artFixture("bs-alove.xb");
    // Header, palette and font are whole and 100 bytes of compressed image follow, so the refusal
    // must come from the image data.
    const Bytes xbinCutInsideTheImage(xbin.begin(), xbin.begin() + 59 + 4096 + 100);
    // Each input is built so that the reason expected is the one that applies. The 33-line font
    // has all its bytes, leaving its height as the reason. 0x43 promises four cells but brings two
    // attributes, so two of four are whole; seven plain bytes make three cells. For 512 glyphs of
    // 8 lines, 4096 bytes are due and 2050 are there.
    const std::vector<RefusedCase> cases = {
        {"empty .bin", ScreenFormat::Binary, {}, "the file is empty"},
        {"empty .ans", ScreenFormat::Ansi, {}, "the file is empty"},
        {"empty .xb", ScreenFormat::XBin, {}, "the file is empty"},
        {"empty text", ScreenFormat::Text, {}, "the file is empty"},
        {"SAUCE and nothing else", ScreenFormat::Ansi, sauceRecord({}), "a SAUCE record and no art"},
        {"not XBin", ScreenFormat::XBin, bytesOf("XBIM\x1A rest of it"), "not an XBin file"},
        {"truncated XBin header", ScreenFormat::XBin, {'X', 'B', 'I', 'N', 0x1A, 80, 0, 25},
         "ends inside the XBin header (8 of 11 bytes)"},
        {"XBin font of 0-line glyphs", ScreenFormat::XBin,
         concatenated(xbinHeader(1, 1, 0, kXBinFont), {'a', 7}),
         "the XBin's font has glyphs 0 lines high; a font's are 1 to 32"},
        {"XBin font of 33-line glyphs", ScreenFormat::XBin,
         concatenated(xbinHeader(1, 1, 33, kXBinFont), Bytes(256 * 33 + 2, 0)),
         "the XBin's font has glyphs 33 lines high; a font's are 1 to 32"},
        {"XBin 512-glyph font cut inside its second half", ScreenFormat::XBin,
         concatenated(xbinHeader(1, 1, 8, kXBinFont | kXBin512), Bytes(256 * 8 + 2, 0)),
         "ends inside the XBin font (2050 of 4096 bytes)"},
        {"XBin palette cut short", ScreenFormat::XBin, concatenated(xbinHeader(1, 1, 16, kXBinPalette), Bytes(47, 0)),
         "ends inside the XBin palette (47 of 48 bytes)"},
        {"XBin font cut short", ScreenFormat::XBin, concatenated(xbinHeader(1, 1, 16, kXBinFont), Bytes(4000, 0)),
         "ends inside the XBin font (4000 of 4096 bytes)"},
        {"XBin whose compressed data runs out", ScreenFormat::XBin, xbinCutInsideTheImage,
         "compressed image data ends after"},
        {"XBin whose compressed data stops inside a run", ScreenFormat::XBin,
         concatenated(xbinHeader(4, 1, 16, kXBinCompressed), {0x43, 'x', 1, 2}),
         "compressed image data ends after 2 of its 4 cells"},
        {"XBin whose plain data runs out", ScreenFormat::XBin,
         concatenated(xbinHeader(4, 1, 16, 0), {'a', 1, 'b', 2, 'c', 3, 'd'}),
         "the XBin's image data ends after 3 of its 4 cells"},
        {"text outside code page 437", ScreenFormat::Text, bytesOf("fine\nab\u2603c"),
         "line 2, column 3: U+2603 has no glyph in code page 437"},
        {"text with a control code", ScreenFormat::Text, bytesOf("a\x0C"), "line 1, column 2: U+000C"},
    };
    for (const RefusedCase& refusedCase : cases) {
        SCOPED_TRACE(refusedCase.name);
        ImportedScreen screen;
        // A mark that must still be there afterwards: a refused import leaves the caller's screen
        // as it was, with no warnings added or cleared.
        screen.warnings.push_back("untouched");
        std::string error;
        EXPECT_FALSE(author::importScreenData(refusedCase.bytes, refusedCase.format, screen, error));
        EXPECT_NE(error.find(refusedCase.fragment), std::string::npos) << error;
        EXPECT_EQ(screen.warnings, std::vector<std::string>{"untouched"});
    }
}

class ScreenImportFiles : public testing_support::TempFolderTest {
protected:
    ScreenImportFiles() : TempFolderTest("screen_import_") {}

    // Keeps the name as given, letter case included, because importScreen looks at the extension.
    // The file is closed by the time the path is returned.
    std::string write(const std::string& name, const Bytes& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(ScreenImportFiles, ChoosesTheFormatByExtension) {
    struct ExtensionCase {
        const char* path;
        ScreenFormat format;
    };
    // These paths are just text, and no such files are needed. The last extension decides in any
    // letter case, so "c.tar.XB" is an XBin and "f.bin.txt" is text. A dot in a folder's name does
    // not count, and a name with no extension is text.
    const std::vector<ExtensionCase> cases = {
        {"art.bin", ScreenFormat::Binary}, {"ART.BIN", ScreenFormat::Binary},
        {"a.Ans", ScreenFormat::Ansi},     {"dir/b.ANS", ScreenFormat::Ansi},
        {"c.xb", ScreenFormat::XBin},      {"c.tar.XB", ScreenFormat::XBin},
        {"d.txt", ScreenFormat::Text},     {"e.asc", ScreenFormat::Cp437Text},
        {"E.NFO", ScreenFormat::Cp437Text}, {"file_id.Diz", ScreenFormat::Cp437Text},
        {"noextension", ScreenFormat::Text}, {"folder.ans/readme", ScreenFormat::Text},
        {"f.bin.txt", ScreenFormat::Text},
    };
    for (const ExtensionCase& extensionCase : cases) {
        EXPECT_EQ(author::screenFormatOf(extensionCase.path), extensionCase.format) << extensionCase.path;
    }

    // The same bytes read three ways.
    const Bytes bytes = bytesOf("\x1B[31mAB");
    // One screen serves all three imports, so each has to replace what the one before it left.
    ImportedScreen screen;
    std::string error;
    ASSERT_TRUE(author::importScreen(write("same.ANS", bytes), screen, error)) << error;
    EXPECT_EQ(characterAt(screen, 0, 0), 'A');
    EXPECT_EQ(attributeAt(screen, 0, 0), 0x04);
    ASSERT_TRUE(author::importScreen(write("same.Bin", bytes), screen, error)) << error;
    EXPECT_EQ(characterAt(screen, 0, 0), 0x1B);
    // Read raw, the escape byte is the first cell's character and the bracket its attribute.
    EXPECT_EQ(attributeAt(screen, 0, 0), '[');
    // As .txt the escape byte is not taken as the start of ANSI; it is a control code and is
    // refused.
    EXPECT_FALSE(author::importScreen(write("same.txt", bytes), screen, error));
    EXPECT_NE(error.find("U+001B"), std::string::npos) << error;
}

// What a file holds decides over its name: an XBin is an XBin whatever it
// is called, a file of no known extension with escape sequences is ANSI, and
// a file that is plainly something else is refused for what it is.
TEST_F(ScreenImportFiles, ContentDecidesOverTheName) {
    // Starts with 'X' in its image as in its signature, so the attribute tells the readings apart:
    // a raw reading would give 'B' (0x42) where the image has 0x1E.
    const Bytes xbin = concatenated(xbinHeader(2, 1, 16, 0), {'X', 0x1E, 'B', 0x2F});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* refusal;  // nullptr: imported, and the first cell is `character` in `attribute`
        uint8_t character;
        uint8_t attribute;
    };
    // The MIDI header is given its length because it holds NULs, which would otherwise cut it
    // short. The HTML page opens with a line break and a space, so such a page has to be known
    // even when its tag is not the first byte.
    const Case cases[] = {
        {"xbin.bin", xbin, nullptr, 'X', 0x1E},
        {"xbin.ans", xbin, nullptr, 'X', 0x1E},
        {"art", bytesOf("\x1B[1;33mA"), nullptr, 'A', 0x0E},
        {"art.nfo", bytesOf("\x1B[32mA"), nullptr, 'A', 0x02},
        {"picture.ans", bytesOf("\x89PNG\r\n\x1A\n and the rest"), "is a PNG image, not a screen (screens are .bin, .ans, .xb or plain text)", 0, 0},
        {"picture.bin", bytesOf("GIF89a and the rest"), "is a GIF image, not a screen (screens are .bin, .ans, .xb or plain text)", 0, 0},
        {"song.bin", bytesOf(std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)),
         "is a MIDI song, not a screen (give it as --song)", 0, 0},
        {"song.ans", bytesOf("CTMF\x01\x01 and the rest"), "is a CMF song, not a screen (give it as --song)", 0, 0},
        {"font.xb", bytesOf("\x72\xB5\x4A\x86 and the rest"), "is a PSF2 font, not a screen (give it as --font)", 0,
         0},
        {"page.nfo", bytesOf("\n <!DOCTYPE HTML>\n<html>"),
         "is an HTML page, not a screen (screens are .bin, .ans, .xb or plain text)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportedScreen screen;
        std::string error;
        const std::string path = write(c.name, c.bytes);
        if (c.refusal != nullptr) {
            EXPECT_FALSE(author::importScreen(path, screen, error));
            // Compares the whole message, so its wording is fixed here. No colon follows the path,
            // as the sentence runs on from it.
            EXPECT_EQ(error, "\"" + path + "\" " + c.refusal);
        } else {
            ASSERT_TRUE(author::importScreen(path, screen, error)) << error;
            EXPECT_EQ(characterAt(screen, 0, 0), c.character);
            EXPECT_EQ(attributeAt(screen, 0, 0), c.attribute);
        }
    }
}

// A raw screen shorter than the screen is padded with blanks, and says so.
TEST_F(ScreenImportFiles, AShortRawScreenSaysTheRestIsBlank) {
    ImportedScreen screen;
    std::string error;
    // 3000 bytes are 1500 cells: 18 full rows and 60 cells of the next, so the last one drawn is
    // row 18, column 59.
    ASSERT_TRUE(author::importScreen(write("short.bin", Bytes(3000, 0x41)), screen, error)) << error;
    EXPECT_EQ(screen.warnings, std::vector<std::string>{"the file holds 1500 cells, fewer than the 80 x 25 "
                                                        "screen's 2000: the rest of the screen is blank"});
    EXPECT_EQ(characterAt(screen, 18, 59), 0x41);
    EXPECT_EQ(characterAt(screen, 18, 60), ' ');
    ASSERT_TRUE(author::importScreen(write("whole.bin", Bytes(4000, 0x41)), screen, error)) << error;
    // The screen still held the short file's warning before this import, so an empty list shows
    // that warnings are replaced and not added to.
    EXPECT_TRUE(screen.warnings.empty());
}

TEST_F(ScreenImportFiles, ErrorsNameThePath) {
    ImportedScreen screen;
    std::string error;
    const std::string empty = write("empty.ans", {});
    EXPECT_FALSE(author::importScreen(empty, screen, error));
    EXPECT_EQ(error, "\"" + empty + "\": the file is empty");

    const std::string missing = (folder / "missing.bin").string();
    EXPECT_FALSE(author::importScreen(missing, screen, error));
    // Checks just that the path is named, leaving the rest of the message open.
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// ---------------------------------------------------------------------------
// Robustness: no input crashes or hangs an importer.

void expectImportsOrRefuses(const Bytes& bytes, ScreenFormat format, const std::string& what) {
    ImportedScreen screen;
    std::string error;
    // Either outcome is fine: the input may be nonsense in this format. What must hold is that a
    // refusal gives a reason and that no warning is blank.
    const bool imported = author::importScreenData(bytes, format, screen, error);
    if (!imported) {
        EXPECT_FALSE(error.empty()) << what;
    }
    for (const std::string& warning : screen.warnings) {
        EXPECT_FALSE(warning.empty()) << what;
    }
}

TEST(ScreenImportRobustness, EveryPrefixOfEachFixture) {
    struct FixtureCase {
        const char* name;
        ScreenFormat format;
    };
    const std::vector<FixtureCase> fixtures = {
        {"endoom.bin", ScreenFormat::Binary},   {"bs-alove.bin", ScreenFormat::Binary},
        {"bs-alove.ans", ScreenFormat::Ansi},   {"bs-ansilove.ans", ScreenFormat::Ansi},
        {"bs-alove.xb", ScreenFormat::XBin},
    };
    for (const FixtureCase& fixture : fixtures) {
        const Bytes whole = artFixture(fixture.name);
        std::size_t refused = 0;
        // Runs from the empty file up to and including the whole one, so every way of cutting a
        // record, a sequence or a cell is met.
        for (std::size_t length = 0; length <= whole.size(); ++length) {
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            ImportedScreen screen;
            std::string error;
            if (!author::importScreenData(prefix, fixture.format, screen, error)) {
                ++refused;
                // Fatal, so a missing reason is reported once, with the length that shows it, and
                // not again for each longer cut.
                ASSERT_FALSE(error.empty()) << fixture.name << " cut to " << length;
            }
        }
        // Only an XBin can be cut where it no longer reads; the others draw
        // what they hold (and only the empty file is refused).
        if (fixture.format == ScreenFormat::XBin) {
            // More than one, since the empty prefix alone already counts as a refusal.
            EXPECT_GT(refused, 1U) << fixture.name;
        } else {
            EXPECT_EQ(refused, 1U) << fixture.name;
        }
    }
}

TEST(ScreenImportRobustness, EachFixtureInEveryFormat) {
    for (const char* name : {"endoom.bin", "bs-alove.bin", "bs-alove.ans", "bs-ansilove.ans", "bs-alove.xb"}) {
        const Bytes bytes = artFixture(name);
        // Wrong pairings are the point here: an XBin read as text or art read as an XBin must end
        // in a screen or a reason.
        for (ScreenFormat format : {ScreenFormat::Binary, ScreenFormat::Ansi, ScreenFormat::XBin, ScreenFormat::Text}) {
            expectImportsOrRefuses(bytes, format, name);
        }
    }
}

// Fixed pseudo-random changes to the XBin's header, palette, font and image
// bytes: each changed file imports or is refused, the same way every run.
TEST(ScreenImportRobustness, ChangedXBinBytes) {
    const Bytes xbin = artFixture("bs-alove.xb");
    uint32_t state = 12345;
    const auto next = [&state] {
        // The arithmetic wraps at 32 bits, which unsigned types define, so the sequence is the
        // same on each platform. The low eight bits are dropped because in such a generator they
        // repeat after short cycles; the lowest just alternates, which would spoil the choice
        // between header and file below.
        state = state * 1103515245U + 12345U;
        return state >> 8;
    };
    std::size_t imported = 0;
    for (int round = 0; round < 400; ++round) {
        // Starts from the whole file each round, so changes do not pile up and a failing round
        // depends on its own changes alone.
        Bytes changed = xbin;
        // From one to four changes. An extra draw added anywhere in this loop would alter all the
        // rounds after it.
        const std::size_t changes = 1 + next() % 4;
        for (std::size_t change = 0; change < changes; ++change) {
            // Half the changes fall in the header, where they matter most.
            const std::size_t at = next() % 2 == 0 ? next() % 11 : next() % changed.size();
            // Keeps the low byte of the draw, which may equal the byte already there; a round can
            // then leave the file as it was.
            changed[at] = static_cast<uint8_t>(next());
        }
        ImportedScreen screen;
        std::string error;
        if (author::importScreenData(changed, ScreenFormat::XBin, screen, error)) {
            ++imported;
        } else {
            EXPECT_FALSE(error.empty()) << "round " << round;
        }
        // The same bytes also go through the ANSI reader, which has to cope with binary data; its
        // result is not counted.
        expectImportsOrRefuses(changed, ScreenFormat::Ansi, "changed XBin as ANSI");
    }
    // If all 400 rounds were refused, the test would have tried little beyond the header checks.
    EXPECT_GT(imported, 0U);
}

}  // namespace
