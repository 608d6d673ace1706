#pragma once

// XBin ("eXtended BIN"), a text-mode image that carries its own size and
// may carry a palette and a font. The file is: an 11-byte header ("XBIN",
// Ctrl-Z, the width and height in characters as 16-bit little-endian
// numbers, the font's height in lines, a flags byte), then the palette (16
// colours of three 6-bit DAC values) if flagged, the font (256 or 512
// glyphs, one byte a line) if flagged, and the image: character/attribute
// pairs row by row, plain or run-length compressed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <array>
#include <vector>
#include <span>
#include <string>

#include "author/importers/screen_cells.h"

namespace author {

struct XBinHeader {
    uint16_t width = 0;   // columns
    uint16_t height = 0;  // rows
    uint8_t fontHeight = 0;
    bool hasPalette = false;
    bool hasFont = false;
    bool compressed = false;
    bool nonBlink = false;  // attribute bit 7 is a bright background, not blink
    bool has512Characters = false;
};

constexpr std::size_t kXBinPaletteBytes = 16 * 3;
constexpr std::size_t kXBinFontGlyphs = 256;
constexpr uint8_t kXBinLargestFontHeight = 32;

struct XBinContents {
    XBinHeader header;
    bool paletteIsStandard = false;  // the palette (if any) is the VGA's own 16 colours
    // The palette, 16 colours of red, green, blue; each value's low 6 bits
    // (the DAC's), and how many values had a higher bit set.
    std::optional<std::array<uint8_t, kXBinPaletteBytes>> palette;
    std::size_t paletteValuesOver63 = 0;
    // The font's 256 glyphs of header.fontHeight lines (of a 512-character
    // font, the first 256: the second is not read).
    std::vector<uint8_t> fontGlyphs;
    // The font as the block's font area takes it, when its glyphs are 16
    // lines high.
    std::optional<FontImage> font;
    // Of a 512-character font: the cells whose attribute bit 3 picks the
    // second 256 glyphs.
    std::size_t secondFontCells = 0;
    // The image's 80 columns from the first one asked for and all its rows,
    // blank (spaces, attribute 7) where the image does not reach; 25 blank
    // rows when only the font was read.
    ArtCanvas canvas;
};

enum class XBinParts {
    FontOnly,   // header, palette and font; the image is not read
    Everything,
};

// Reads an XBin file (without its SAUCE record, if it had one). Refuses,
// with the reason in `error`, a file that is not XBin, ends inside a part
// its header announces, has a font of glyphs 0 or more than 32 lines high,
// or whose image data runs out before width x height cells. Of a font of
// 512 glyphs the first 256 are kept: the player's character generator holds
// 256, so attribute bit 3 shows as the foreground's intensity instead.
bool readXBin(std::span<const uint8_t> bytes, XBinParts parts, XBinContents& contents,
              std::string& error, std::size_t firstColumn = 0);

constexpr std::size_t kXBinHeaderBytes = 11;

// Whether `bytes` starts like an XBin file ("XBIN" and Ctrl-Z).
bool looksLikeXBin(std::span<const uint8_t> bytes);

}  // namespace author
