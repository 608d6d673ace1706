#pragma once

// Converting a PC Screen Font (PSF1 or PSF2, the Linux console's font
// format) into the raw font image the VGA's character generator takes: 256
// glyphs of 16 rows, one byte per row, the leftmost pixel in the top bit,
// glyph i at offset 16 * i, in code page 437 order.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "formats/block_layout.h"

namespace asset_io {

constexpr size_t kGlyphCount = 256;
constexpr size_t kGlyphHeight = 16;
constexpr size_t kGlyphWidth = 8;
constexpr size_t kFontImageBytes = kGlyphCount * kGlyphHeight;
static_assert(kFontImageBytes == formats::kFontImageSize);

// The most a font file may hold, compressed or not: far more than any font
// of 256 glyphs, so a larger file is the wrong one (or one that inflates
// without end).
constexpr size_t kMostFontFileBytes = 16U * 1024U * 1024U;

using FontImage = std::array<uint8_t, kFontImageBytes>;

enum class GlyphOrder {
    Unchecked,  // The font has no Unicode table; its order is taken on trust.
    Verified,   // The Unicode table shows the glyphs already in code page 437 order.
    Reordered,  // The glyphs were moved into code page 437 order by the Unicode table.
};

// Converts the (already decompressed) font file `psf`. With a Unicode table,
// glyph i must show cp437ToUnicode(i) for every printable code, 0x20-0xFF but
// 0x7F; a font holding all of those in another order is reordered, and in
// that case a code whose character is missing (0x00-0x1F, 0x7F) gets a blank
// glyph. On failure returns false with `error` saying why.
bool convertPsfFont(std::span<const uint8_t> psf, FontImage& font, GlyphOrder& order, std::string& error);

// Converts a font of 256 or 512 glyphs `height` lines high with a Unicode
// table into 256 glyphs of that height in code page 437 order, by the table
// (of 512, the glyphs it names for code page 437's characters).
// `missingCodes` lists the codes (0x01-0xFF) whose character the font does
// not show; their glyphs are blank. Code 0 is blank in every font.
bool convertPsfFontOfHeight(std::span<const uint8_t> psf, size_t height, std::vector<uint8_t>& font,
                            std::vector<uint8_t>& missingCodes, std::string& error);

}  // namespace asset_io
