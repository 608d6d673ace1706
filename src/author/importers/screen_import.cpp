/*
 * Turns the bytes of a text-mode art file into an ImportedScreen. The format is settled first,
 * from signature, extension and escape sequences; a SAUCE record is then split from the art, and
 * one importer for the format draws the rest into a DrawnArt, a canvas with the art's own size
 * beside it. keepWindow checks the chosen rows and columns against that size and copies the kept
 * cells to the screen. The SAUCE record's font, spacing and colour flag come after the drawing,
 * because an XBin's own font and flag go before them. Warnings gather in the screen and let the
 * import go on, while an error ends it.
 */
#include "author/importers/screen_import.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "author/importers/ansi_art.h"
#include "author/importers/file_kind.h"
#include "author/importers/sauce_fonts.h"
#include "author/importers/text_art.h"
#include "author/importers/xbin_file.h"
#include "common/file_reading.h"

namespace author {

namespace {

// The extension without its dot, in lower case, or an empty string when the file's name has none.
std::string lowerCaseExtension(const std::string& path) {
    const std::size_t nameStart = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "art.d/readme" the dot is at 3 and
    // the slash at 5, so the file has no extension.
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart)) {
        return "";
    }
    std::string extension = path.substr(dot + 1);
    for (char& letter : extension) {
        // tolower is defined only for unsigned char values and EOF, so a byte above 0x7F in the
        // path has to be cast before the call where char is signed.
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    return extension;
}

// What an importer makes of the art: its canvas and its own size.
struct DrawnArt {
    // The canvas is never under 25 rows and holds only the 80 columns drawn, so it cannot tell how
    // big the art is.
    ArtCanvas canvas;
    // The art's own size, which may be larger or smaller than the canvas; keepWindow tests the
    // window against these two, and they end up as artRows and artColumns.
    std::size_t rows = 0;
    std::size_t columns = 0;
};

// Silent when the columns were chosen, since the crop is then what was asked for. Text has a
// warning of its own in importText, which names the first wide line.
void warnIfWide(std::size_t width, const ArtWindow& window, std::vector<std::string>& warnings) {
    if (width > kScreenColumns && !window.columnsChosen) {
        warnings.push_back("the image is " + std::to_string(width) +
                           " columns wide; columns past 80 are cropped (--columns FIRST-LAST chooses others)");
    }
}

// A .bin is the text screen's memory as it is: character/attribute pairs,
// row by row. Its width is 80 columns unless SAUCE gives another: TInfo1
// (as for character data), or else for binary text FileType, which holds
// the width halved.
void importBinary(std::span<const uint8_t> content, const ArtWindow& window, ImportedScreen& screen, DrawnArt& art) {
    // Stays above 0 on each path, as both SAUCE values are taken only when positive; CellStream's
    // wrapping and the division for art.rows below depend on it.
    std::size_t width = kScreenColumns;
    if (screen.sauce) {
        if (screen.sauce->tInfo1 > 0) {
            width = screen.sauce->tInfo1;
        } else if (screen.sauce->dataType == kSauceDataTypeBinaryText && screen.sauce->fileType > 0) {
            // The halved width in one byte reaches 510 columns: a fileType of 80 means 160. The
            // widening to size_t comes before the doubling.
            width = std::size_t{screen.sauce->fileType} * 2;
        }
    }
    const std::size_t cellCount = content.size() / 2;
    // The window counts columns from 1 and the canvas from 0, so a window's firstColumn must be at
    // least 1: a 0 would wrap round to a huge column and nothing would be kept. The other
    // importers subtract in the same way.
    art.canvas = ArtCanvas(window.firstColumn - 1);
    CellStream stream(art.canvas, width);
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        stream.put(content[cell * 2], content[cell * 2 + 1]);
    }
    if (content.size() % 2 != 0) {
        screen.warnings.push_back(
            "the file ends in the middle of a cell; its last byte is not shown");
    }
    // A raw dump says nothing of its size: one shorter than the screen may
    // be cut short (or not a screen at all), so the padding is said. Art
    // whose SAUCE record gives its size is as small as it means to be.
    if (!screen.sauce && cellCount < kScreenColumns * kScreenRows) {
        screen.warnings.push_back("the file holds " + std::to_string(cellCount) + " cells, fewer than the 80 x 25 " +
                                  "screen's " + std::to_string(kScreenColumns * kScreenRows) +
                                  ": the rest of the screen is blank");
    }
    // A file of a single byte holds no whole cell. Its width is then given as 0, which keepWindow
    // reads as art with no columns to start past.
    art.columns = cellCount > 0 ? width : 0;
    // Rounds up, so a last row that is only partly filled counts: at 80 columns, 2000 cells make
    // 25 rows and 2001 make 26.
    art.rows = (cellCount + width - 1) / width;
    warnIfWide(art.columns, window, screen.warnings);
}

// The width is given as 80 whatever SAUCE says, because drawing wraps there; a chosen first column
// past 80 is therefore refused by keepWindow, and warnIfWide has nothing to say here.
void importAnsi(std::span<const uint8_t> content, const ArtWindow& window, ImportedScreen& screen, DrawnArt& art) {
    AnsiDrawing drawing = drawAnsi(content, window.firstColumn - 1);
    art.canvas = std::move(drawing.canvas);
    art.rows = drawing.rowsUsed;
    art.columns = kScreenColumns;
    if (drawing.ignoredSequenceCount > 0) {
        std::string listed;
        for (const std::string& sequence : drawing.ignoredSequences) {
            // The separator goes before each sequence but the first, so the list neither starts
            // nor ends with a comma.
            listed += (listed.empty() ? "" : ", ") + sequence;
        }
        screen.warnings.push_back("ignored " + std::to_string(drawing.ignoredSequenceCount) +
                                  " escape sequence(s) that are not drawn: " + listed);
    }
    if (screen.sauce) {
        // Only a record for character data is taken to give a width here, and only one above 80
        // changes how the art looks enough to be said.
        if (screen.sauce->dataType == kSauceDataTypeCharacter &&
            screen.sauce->tInfo1 > kScreenColumns) {
            screen.warnings.push_back("SAUCE gives the art " +
                                      std::to_string(screen.sauce->tInfo1) +
                                      " columns; it is drawn 80 wide, wrapping at column 80");
        }
    }
}

// Fails only when readXBin does, with the error it gives. The parts are then moved out of
// `contents` one by one, while `header` goes on referring to the header inside it.
bool importXBin(std::span<const uint8_t> content, const ArtWindow& window, ImportedScreen& screen, DrawnArt& art,
                std::string& error) {
    XBinContents contents;
    if (!readXBin(content, XBinParts::Everything, contents, error, window.firstColumn - 1)) {
        return false;
    }
    const XBinHeader& header = contents.header;
    art.canvas = std::move(contents.canvas);
    art.rows = header.height;
    art.columns = header.width;
    screen.font = contents.font;
    // Taken from the header alone: readSauceShowing leaves this flag as it is for an XBin.
    screen.iceColours = header.nonBlink;
    // A palette of the VGA's own colours asks for nothing the player does
    // not do anyway, so the block stays as it would be without it.
    if (contents.palette && !contents.paletteIsStandard) {
        screen.palette = contents.palette;
    }
    if (contents.paletteValuesOver63 > 0) {
        screen.warnings.push_back("the XBin's palette holds " + std::to_string(contents.paletteValuesOver63) +
                                  " value(s) over 63, the DAC's largest; each keeps its low 6 bits");
    }
    // Glyphs stored here also tell readSauceShowing to pass over the font SAUCE names. An XBin
    // without a font leaves fontGlyphs empty, so the SAUCE name still counts for it.
    if (header.hasFont) {
        screen.fontHeight = header.fontHeight;
        screen.fontGlyphs = std::move(contents.fontGlyphs);
    }
    if (header.has512Characters) {
        screen.warnings.push_back(
            "the XBin's font has 512 characters; the player's character generator holds 256, so the first 256 "
            "are kept and " + std::to_string(contents.secondFontCells) +
            " cell(s) that pick the second 256 (attribute bit 3) show the first's glyph in a bright foreground");
    }
    // With a height of 0, rows that were chosen are refused later by keepWindow, since even row 1
    // lies past the end; the blank screen is what an import without chosen rows gives.
    if (header.width == 0 || header.height == 0) {
        screen.warnings.push_back("the XBin holds no image; the screen is blank");
    }
    warnIfWide(header.width, window, screen.warnings);
    return true;
}

// Plain text: UTF-8, or code page 437 when it is not (said, since a file
// in another code page would show the wrong glyphs); the scene's .asc,
// .nfo and .diz are code page 437 whatever their bytes.
bool importText(std::span<const uint8_t> content, ScreenFormat format, const ArtWindow& window,
                ImportedScreen& screen, DrawnArt& art, std::string& error) {
    TextDrawing drawing;
    // The code page 437 path cannot fail. The other fails only for text that is valid UTF-8 but
    // holds a character without a glyph.
    if (format == ScreenFormat::Cp437Text) {
        drawCp437Text(content, drawing, window.firstColumn - 1);
    } else if (!drawTextOrCp437(content, drawing, error, window.firstColumn - 1)) {
        return false;
    }
    // Lines count from 1, so 0 means that the fallback to code page 437 was not used.
    if (drawing.notUtf8Line != 0) {
        screen.warnings.push_back("the text is not UTF-8 (line " + std::to_string(drawing.notUtf8Line) +
                                  ", column " + std::to_string(drawing.notUtf8Column) +
                                  "): read as code page 437, each byte a glyph, lines wrapping at column 80");
    }
    art.canvas = std::move(drawing.canvas);
    art.rows = drawing.lineCount;
    art.columns = drawing.widestColumns;
    // Only the UTF-8 drawing reports wide lines; the code page 437 one wraps at 80 and so has none
    // to report.
    if (drawing.wideLineCount > 0 && !window.columnsChosen) {
        std::string warning = "line " + std::to_string(drawing.firstWideLine) + " is " +
                              std::to_string(drawing.firstWideColumns) +
                              " columns wide; columns past 80 are cropped";
        if (drawing.wideLineCount > 1) {
            // The first wide line is already named, so it is taken off the count: three wide lines
            // read as "in 2 more lines too".
            warning += " (in " + std::to_string(drawing.wideLineCount - 1) + " more lines too)";
        }
        screen.warnings.push_back(warning + " (--columns FIRST-LAST chooses others)");
    }
    return true;
}

// The attribute's top bit, counted at the end of importScreenData whether it means blink or a
// bright background.
constexpr uint8_t kBlinkBit = 0x80;

// What the SAUCE record says of the showing: iCE colours, the letter
// spacing, and the font by name (an XBin's own font and flag come first:
// the record describes the file, the header the art).
void readSauceShowing(const SauceRecord& record, ScreenFormat format, ImportedScreen& screen) {
    if (format != ScreenFormat::XBin) {
        screen.iceColours = sauceIceColours(record);
    }
    switch (sauceLetterSpacing(record)) {
        case SauceLetterSpacing::EightDots: screen.letterSpacingDots = 8; break;
        case SauceLetterSpacing::NineDots: screen.letterSpacingDots = 9; break;
        // Neither value names a cell width, so letterSpacingDots stays empty and the choice is
        // left open.
        case SauceLetterSpacing::Legacy:
        case SauceLetterSpacing::Invalid: break;
    }
    if (record.fontName.empty() || !screen.fontGlyphs.empty()) {
        return;
    }
    const SauceFontChoice font = chooseSauceFont(record.fontName);
    // The field keeps 0 for the built-in 16-line font, so a height of 16 is stored as 0, while 14
    // or 8 is stored as it is.
    screen.fontHeight = font.height == kVgaFontHeight ? uint8_t{0} : font.height;
    if (!font.warning.empty()) {
        screen.warnings.push_back(font.warning);
    }
}

std::string rangeText(std::size_t first, std::size_t last) {
    return common::withThousands(first) + "-" + common::withThousands(last);
}

// Keeps the window's rows and columns of the drawn art: the screen holds
// the first 25 of the rows, and the tall screen all of them when there are
// more.
bool keepWindow(DrawnArt& art, const ArtWindow& window, ImportedScreen& screen, std::string& error) {
    // An open end means a full screen's width: from column 81 it is 81 + 80 - 1 = 160.
    const std::size_t lastColumn = window.lastColumn == 0 ? window.firstColumn + kScreenColumns - 1 : window.lastColumn;
    // Art with no columns skips this test, since there is no last column to name; an empty XBin or
    // a one-byte .bin gets here with 0.
    if (window.columnsChosen && art.columns > 0 && window.firstColumn > art.columns) {
        error = "--columns " + rangeText(window.firstColumn, lastColumn) +
                " starts past the art's last column (it is " + common::withThousands(art.columns) + " columns wide)";
        return false;
    }
    if (window.rowsChosen && window.firstRow > art.rows) {
        error = "--rows " + rangeText(window.firstRow, window.lastRow) + " starts past the art's last row (it has " +
                common::withThousands(art.rows) + (art.rows == 1 ? " row)" : " rows)");
        return false;
    }
    // From here rows count from 0 and `end` is one past the last row kept. Rows 10-40 of art 30
    // rows high give an end of 30, a first of 9 and 21 rows kept.
    std::size_t end = window.lastRow == 0 ? art.rows : std::min(window.lastRow, art.rows);
    if (end > kMostArtRows) {
        // Chosen rows that cannot be kept are an error, because cutting them would quietly change
        // the choice; when none were chosen the art is cut to the limit and a warning says so.
        if (window.rowsChosen) {
            error = "--rows " + rangeText(window.firstRow, window.lastRow) + " reaches past row " +
                    common::withThousands(kMostArtRows) + ", the last a presentation can keep";
            return false;
        }
        screen.warnings.push_back("the art is " + common::withThousands(art.rows) + " rows high; keeps its first " +
                                  common::withThousands(kMostArtRows) +
                                  ", the most a presentation holds (--rows FIRST-LAST chooses others); scrolls at "
                                  "the prompt");
        end = kMostArtRows;
    } else if (art.rows > kScreenRows && !window.rowsChosen) {
        screen.warnings.push_back("the art is " + common::withThousands(art.rows) + " rows high; keeps all " +
                                  common::withThousands(art.rows) + " rows; scrolls at the prompt");
    }
    // The bound by `end` keeps the unsigned subtraction below from wrapping when the window starts
    // beyond the rows there are.
    const std::size_t first = std::min(window.firstRow - 1, end);
    const std::size_t rowCount = end - first;
    const std::size_t rowBytes = kScreenColumns * 2;
    // The canvas grows only as cells are put, so art that ends in empty lines can have more rows
    // than its canvas. Text of 30 lines whose last 3 are empty leaves 27 rows, and the loops and
    // copies below would run off the end. `kept` is an iterator, so it too must come after this
    // growth, which may move the cells.
    art.canvas.reach(end);
    std::vector<uint8_t>& cells = art.canvas.cells();
    // Columns past the last chosen are blank.
    const std::size_t keptColumns = std::min(kScreenColumns, lastColumn - window.firstColumn + 1);
    // The canvas already starts at the window's first column, so columns count from there: for
    // 81-100, the 20 columns 0-19 stay and 20-79 are blanked. A full 80 columns skips the loop.
    for (std::size_t row = first; row < end && keptColumns < kScreenColumns; ++row) {
        for (std::size_t column = keptColumns; column < kScreenColumns; ++column) {
            cells[row * rowBytes + column * 2] = kBlankCharacter;
            cells[row * rowBytes + column * 2 + 1] = kDefaultAttribute;
        }
    }
    const auto kept = cells.begin() + static_cast<std::ptrdiff_t>(first * rowBytes);
    // Rows not chosen keep the canvas's first 25 whole, what was drawn
    // (or erased in a colour) below the art's last row included; chosen
    // rows end where the choice does.
    std::copy_n(kept, (window.rowsChosen ? std::min(rowCount, kScreenRows) : kScreenRows) * rowBytes,
                screen.cells.begin());
    // The tall screen repeats the rows just copied to `cells` and goes on from them; 25 rows or
    // fewer leave it empty.
    if (rowCount > kScreenRows) {
        screen.tallCells.assign(kept, kept + static_cast<std::ptrdiff_t>(rowCount * rowBytes));
    }
    // The size of the whole art, not of the window kept from it.
    screen.artRows = art.rows;
    screen.artColumns = art.columns;
    return true;
}

}  // namespace

// Goes by the name alone. An unknown or absent extension counts as plain text, so this never
// fails.
ScreenFormat screenFormatOf(const std::string& path) {
    const std::string extension = lowerCaseExtension(path);
    if (extension == "bin") {
        return ScreenFormat::Binary;
    }
    if (extension == "ans") {
        return ScreenFormat::Ansi;
    }
    if (extension == "xb") {
        return ScreenFormat::XBin;
    }
    if (extension == "asc" || extension == "nfo" || extension == "diz") {
        return ScreenFormat::Cp437Text;
    }
    return ScreenFormat::Text;
}

// The signature is tested before the name, so a renamed XBin is still read as one and a picture
// named .ans is refused instead of drawn as noise.
std::optional<ScreenFormat> screenFormatOf(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const FileKind kind = fileKindOf(bytes);
    if (kind == FileKind::XBin) {
        return ScreenFormat::XBin;
    }
    if (const std::optional<std::string> other = describeFileKind(kind)) {
        const char* hint = kind == FileKind::Midi || kind == FileKind::Cmf ? "give it as --song"
                           : kind == FileKind::Psf2Font                   ? "give it as --font"
                                                                          : "screens are .bin, .ans, .xb or plain text";
        // Worded without the path, as a phrase that importScreen completes with "is" in front of
        // it.
        error = *other + ", not a screen (" + hint + ")";
        return std::nullopt;
    }
    const ScreenFormat named = screenFormatOf(path);
    const std::string extension = lowerCaseExtension(path);
    // An .nfo or a .diz that holds escape sequences is ANSI in a text's
    // name, as some are; an .asc never is.
    const bool plainTextNamed = extension == "txt" || extension == "asc";
    // Escape and a bracket, which open an ANSI sequence. Only names that stand for text are
    // searched for it: .bin data may hold these two bytes as a character and its attribute.
    const uint8_t escapeSequence[] = {0x1B, '['};
    if ((named == ScreenFormat::Text || named == ScreenFormat::Cp437Text) && !plainTextNamed &&
        std::search(bytes.begin(), bytes.end(), std::begin(escapeSequence), std::end(escapeSequence)) != bytes.end()) {
        return ScreenFormat::Ansi;
    }
    return named;
}

bool importScreenData(std::span<const uint8_t> bytes, ScreenFormat format, ImportedScreen& screen,
                      std::string& error, const ArtWindow& window) {
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    // The work is done on this local screen and moved to the caller's at the very end, which is
    // how a failure leaves `screen` untouched.
    ImportedScreen imported;
    // The cells start as zeros, and keepWindow copies fewer than 25 rows when a short range is
    // chosen, so the rows it leaves must be blank beforehand.
    fillBlank(imported.cells);
    SauceRecord record;
    std::size_t contentLength = bytes.size();
    if (readSauce(bytes, record, contentLength)) {
        // Stored before the importers run, because importBinary takes its width from it and
        // importAnsi its warning.
        imported.sauce = std::move(record);
    }
    const std::span<const uint8_t> content = bytes.first(contentLength);
    if (content.empty()) {
        error = "the file holds a SAUCE record and no art";
        return false;
    }
    DrawnArt art;
    switch (format) {
        case ScreenFormat::Binary:
            importBinary(content, window, imported, art);
            break;
        case ScreenFormat::Ansi:
            importAnsi(content, window, imported, art);
            break;
        case ScreenFormat::XBin:
            if (!importXBin(content, window, imported, art, error)) {
                return false;
            }
            break;
        case ScreenFormat::Text:
        case ScreenFormat::Cp437Text:
            if (!importText(content, format, window, imported, art, error)) {
                return false;
            }
            break;
    }
    if (!keepWindow(art, window, imported, error)) {
        return false;
    }
    // Has to follow the drawing: it looks at fontGlyphs to learn whether an XBin brought its own
    // font.
    if (imported.sauce) {
        readSauceShowing(*imported.sauce, format, imported);
    }
    // One or the other, never both, as the tall cells include the first 25 rows and would count
    // them twice. The blank padding is looked at too, but its default attribute has bit 7 clear.
    const std::vector<uint8_t>& kept = imported.tallCells.empty()
                                           ? std::vector<uint8_t>(imported.cells.begin(), imported.cells.end())
                                           : imported.tallCells;
    // Attributes are the odd bytes, each following its character.
    for (std::size_t at = 1; at < kept.size(); at += 2) {
        imported.brightBackgroundCells += (kept[at] & kBlinkBit) != 0 ? 1U : 0U;
    }
    screen = std::move(imported);
    return true;
}

// Puts the path before the errors of the two later steps; readFileUpTo is given the path and its
// error is passed on as it is.
bool importScreen(const std::string& path, ImportedScreen& screen, std::string& error, const ArtWindow& window) {
    std::vector<uint8_t> bytes;
    if (!common::readFileUpTo(path, kMostScreenFileBytes, "a screen", bytes, error)) {
        return false;
    }
    std::optional<ScreenFormat> format = screenFormatOf(path, bytes, error);
    if (!format) {
        // The detection's error is a phrase, so this makes a sentence of it; the one below is a
        // message in itself and follows a colon.
        error = "\"" + path + "\" is " + error;
        return false;
    }
    if (!importScreenData(bytes, *format, screen, error, window)) {
        error = "\"" + path + "\": " + error;
        return false;
    }
    return true;
}

}  // namespace author
