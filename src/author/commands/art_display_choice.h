#pragma once

// How a presentation shows its art: what the art's own record asks for
// (SAUCE's iCE flag, letter spacing and font name; an XBin's non-blink
// flag, palette and font), each overridden by the option that names it
// (--ice/--no-ice, --letter-spacing, --font-height, --palette), as the
// extension's fields carry it. Warnings say what the cells will look like.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "author/importers/screen_import.h"
#include "common/block_assembly.h"

namespace author {

// The options that override the art's record; none given, the record's.
struct ArtDisplayOptions {
    std::optional<bool> iceColours;
    std::optional<uint8_t> letterSpacingDots;  // 8 or 9
    std::optional<uint8_t> fontHeight;         // 1 to 32
    std::string palettePath;
    bool fontGiven = false;  // --font: a 16-line font of the person's own for the block
    // --font with --font-height: the person's glyphs of that height, shown
    // whole in cells of that height.
    std::vector<uint8_t> givenFont;
};

// Reads a palette file: 16 lines of #RRGGBB (8-bit components, each made
// 6-bit by rounding, as (c * 63 + 127) / 255), blank lines and lines from
// "#" followed by a space ignored; or exactly 48 bytes of raw 6-bit
// values, red, green, blue for colours 0 to 15.
bool readPaletteFile(const std::string& path, std::array<uint8_t, formats::extension::kPaletteSize>& palette,
                     std::string& error);

bool chooseArtDisplay(const ImportedScreen& screen, const ArtDisplayOptions& options, common::ArtDisplay& display,
                      std::vector<std::string>& warnings, std::string& error);

}  // namespace author
