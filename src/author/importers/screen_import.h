#pragma once

// Importing a person's text-mode art as the presentation's screen, from a
// raw screen dump (.bin), ANSI art (.ans), an XBin (.xb) or plain text (in
// UTF-8, or code page 437 as .asc, .nfo and .diz hold it):
// 80 columns of character and attribute cells, and every row of the art, so
// art taller than the screen's 25 rows is a tall screen the player scrolls.
// Rows and columns may be chosen; wider art is cropped to 80 columns and
// art less than 80x25 is padded with blanks. Whatever the player will show
// differently from the art's own program is said in a warning.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "author/importers/sauce.h"
#include "author/importers/screen_cells.h"

namespace author {

// The rows and columns of the art kept, from 1 and both ends kept. A last
// of 0 is the art's last row, or 80 columns from the first; a last past the
// art's end is its end.
struct ArtWindow {
    std::size_t firstRow = 1;
    std::size_t lastRow = 0;
    std::size_t firstColumn = 1;
    std::size_t lastColumn = 0;
    // The rows and columns were chosen (--rows, --columns), so what is
    // kept is said as the choice rather than warned of as a crop.
    bool rowsChosen = false;
    bool columnsChosen = false;
};

struct ImportedScreen {
    // The screen: the first 25 rows kept.
    std::array<uint8_t, 4000> cells{};
    // Every row kept, 80 cells each, when more than 25 are: the tall
    // screen. Empty when the screen holds them all.
    std::vector<uint8_t> tallCells;
    // The art's own size, as its format gives it.
    std::size_t artRows = 0;
    std::size_t artColumns = 0;
    std::vector<std::string> warnings;
    std::optional<std::array<uint8_t, 4096>> font;  // an XBin's own font of 16 lines, for the block
    // The art means attribute bit 7 as a bright background (SAUCE's iCE
    // colour flag, or an XBin's non-blink flag), not blink.
    bool iceColours = false;
    // The kept cells whose attribute sets bit 7: a bright background with
    // iCE colours, else blinking.
    std::size_t brightBackgroundCells = 0;
    // The cell width the art was drawn for (SAUCE's letter spacing): 8 or
    // 9 dots; none when the record does not say.
    std::optional<uint8_t> letterSpacingDots;
    // An XBin's own 16 colours, red, green, blue 0-63 each.
    std::optional<std::array<uint8_t, 48>> palette;
    // The font's height the art was drawn in (an XBin's font, or the one
    // its SAUCE font name gives); 0 for the VGA's own 16 lines. `fontGlyphs`
    // holds an XBin's 256 glyphs of that height; empty, the font is one of
    // the built-in ones of that height (builtin_fonts.h).
    uint8_t fontHeight = 0;
    std::vector<uint8_t> fontGlyphs;
    std::optional<SauceRecord> sauce;
};

enum class ScreenFormat {
    Binary,  // .bin: character/attribute pairs, 80 columns (or as SAUCE says)
    Ansi,    // .ans: text with ANSI.SYS escape sequences
    XBin,    // .xb
    Text,    // anything else (.txt, ...): UTF-8 text, or code page 437 text when it is not UTF-8
    Cp437Text,  // .asc, .nfo, .diz: the scene's text, each byte a code page 437 glyph
};

// The largest screen file read: an XBin of ten thousand rows is 1.6 MB, and
// ANSI art rarely a tenth of that.
constexpr std::size_t kMostScreenFileBytes = 16u << 20;

// The format a file's extension names, compared without regard to case.
ScreenFormat screenFormatOf(const std::string& path);

// The format of a whole file: an XBin by its signature whatever its name, a
// file of no known extension that holds escape sequences as ANSI, else as
// its extension names. A file whose signature names something else (an
// image, a song, a font) is refused: nothing, with `error` saying what it
// is ("a PNG image, not a screen (...)").
std::optional<ScreenFormat> screenFormatOf(const std::string& path, std::span<const uint8_t> bytes,
                                           std::string& error);

// Imports `bytes`, a whole file of the given format, keeping the rows and
// columns of `window`. On failure returns false with `error` saying why
// (and, for text, where) and `screen` untouched; an empty file is always
// refused, and so is a window that starts past the art's last row or
// column.
bool importScreenData(std::span<const uint8_t> bytes, ScreenFormat format, ImportedScreen& screen,
                      std::string& error, const ArtWindow& window = {});

// Reads the file at `path` and imports it in the format its content and
// extension name. Errors start with the path.
bool importScreen(const std::string& path, ImportedScreen& screen, std::string& error,
                  const ArtWindow& window = {});

}  // namespace author
