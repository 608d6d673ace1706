#include "core/player/art_display.h"

#include "core/hw/hw.h"
#include "core/player/found_extension.h"
#include "core/video/display_registers.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"
#include "formats/block_extension.h"

namespace core {

namespace {

namespace extension = formats::extension;

const extension::TallScreen& art() { return foundExtension(); }

// The art's colour c as red, green, blue.
void readArtColour(uint8_t colour, uint8_t (&rgb)[3]) {
    for (uint8_t component = 0; component < 3; ++component) {
        rgb[component] = hw::readExtension(art().paletteAt + colour * 3u + component);
    }
}

}  // namespace

void findArtDisplay() { findExtension(); }

bool artBringsFont() { return extension::hasOwnFont(art()) && art().fontHeight >= kLowestArtFontHeight; }

void loadArtFont() {
    const uint8_t height = art().fontHeight;
    loadExtensionFont(art().fontAt, height);
    hideCursor();
    const uint16_t tallRows = extension::hasTallScreen(art()) ? art().rows : uint16_t{0};
    setDisplayShape(extension::displayRowsFor(height), height, art().cellsAt, tallRows);
    // A VGA BIOS's 1110h ends the display below the last whole row (392
    // lines for 28 rows of 14); DOSBox leaves it at 400, where the top of
    // the next row in text memory shows. Set here, it is the same on both.
    setDisplayedLines(displayLines());
}

void setArtCells() {
    if (extension::iceColours(art())) {
        turnBlinkOff();
    }
    if (extension::eightDotCells(art())) {
        useEightDotCells();
    }
}

void writeArtColours() {
    if (!extension::hasOwnPalette(art())) {
        return;
    }
    for (uint8_t colour = 0; colour < extension::kPaletteColours; ++colour) {
        uint8_t rgb[3] = {};
        readArtColour(colour, rgb);
        setDacEntry(dacEntryOfColour(colour), rgb[0], rgb[1], rgb[2]);
    }
}

void putArtColours(Palette& palette) {
    if (!extension::hasOwnPalette(art())) {
        return;
    }
    for (uint8_t colour = 0; colour < extension::kPaletteColours; ++colour) {
        uint8_t rgb[3] = {};
        readArtColour(colour, rgb);
        uint8_t* entry = &palette.bytes[dacEntryOfColour(colour) * 3u];
        entry[0] = rgb[0];
        entry[1] = rgb[1];
        entry[2] = rgb[2];
    }
}

}  // namespace core
