#include "core/video/clear_effects.h"

#include "core/bytes.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/presentation.h"
#include "core/types.h"
#include "core/video/fades.h"
#include "core/video/row_by_row_rise.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"

namespace core {

namespace {

// Every character steps toward the space, all cells at once, as fast as
// the processor goes: codes below the space (compared as signed bytes, so
// 0x80-0xFF too) count up, the others down. Attributes stay.
void dissolve() {
    const uint16_t screenBytes = displayBytes();
    for (;;) {
        uint16_t changes = 0;
        for (uint16_t offset = 0; offset < screenBytes; offset = static_cast<uint16_t>(offset + 2)) {
            const uint8_t code = hw::readText(offset);
            if (code == 0x20) {
                continue;
            }
            const bool below = static_cast<int8_t>(code) < 0x20;
            hw::writeText(offset, static_cast<uint8_t>(below ? code + 1 : code - 1));
            ++changes;
        }
        if (changes == 0) {
            return;
        }
    }
}

void fadeOut() {
    Palette found;
    readPalette(found);
    fadeToBlack();
    clearScreen();
    writePalette(found);
}

// The picture scrolls smoothly up and off the top: the bottom row is zeroed
// before each scroll (so nothing of it reaches the row above) and once at
// the end.
void scrollOff() {
    const uint16_t bottom = bottomRowOffset();
    riseRowByRow([bottom](uint16_t) { hw::fillText(bottom, 0, kRowBytes); });
    hw::fillText(bottom, 0, kRowBytes);
}

// Blank rows are pushed in at the top and the content slides down off the
// bottom, into the text memory past the displayed page: one row more than
// the display holds, so the last one leaves it too.
void slideDown(const uint8_t (&blankRow)[kRowBytes]) {
    const uint16_t screenBytes = displayBytes();
    const auto steps = static_cast<uint16_t>(displayRows() + 1);
    for (uint16_t step = 0; step < steps; ++step) {
        const auto top = static_cast<uint16_t>(step * kRowBytes);
        hw::copyToText(top, blankRow, kRowBytes);
        hw::moveText(top, static_cast<uint16_t>(top + kRowBytes), screenBytes);
        waitRetrace();
        delay(10);
    }
}

// The cells shrink from their height (16 scan lines, or the art's font's)
// to 2, the screen is cleared and the cell height comes back.
void fold() {
    const auto tallest = static_cast<uint8_t>(displayCellHeight() - 1);
    for (uint8_t height = tallest; height >= 1; --height) {
        setMaxScanLine(height);
        waitRetrace();
        delay(15);
    }
    clearScreen();
    setMaxScanLine(tallest);
}

}  // namespace

void runClearEffect(uint8_t kind) {
    uint8_t blankRow[kRowBytes];
    fillBytes(blankRow, 0, kRowBytes);
    switch (kind) {
    case static_cast<uint8_t>(ClearKind::Dissolve): dissolve(); break;
    case static_cast<uint8_t>(ClearKind::FadeOut): fadeOut(); break;
    case static_cast<uint8_t>(ClearKind::ScrollOff): scrollOff(); break;
    case static_cast<uint8_t>(ClearKind::SlideDown): slideDown(blankRow); break;
    case static_cast<uint8_t>(ClearKind::Fold): fold(); break;
    default: break;
    }
}

void closingWhiteFlash() {
    readPalette(flashPalette);
    fillBytes(targetPalette.bytes, 63, sizeof targetPalette.bytes);
    fadePalette(targetPalette);
    fillBytes(targetPalette.bytes, 0, sizeof targetPalette.bytes);
    fadePalette(targetPalette);
    clearScreen();
    writePalette(flashPalette);
}

}  // namespace core
