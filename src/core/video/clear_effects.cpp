#include "core/video/clear_effects.h"

#include "core/bytes.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/presentation.h"
#include "core/types.h"
#include "core/video/fades.h"
#include "core/video/row_by_row_rise.h"
#include "core/video/video_access.h"

namespace core {

namespace {

constexpr uint16_t kScreenBytes = kScreenRows * kRowBytes;

// Every character steps toward the space, all cells at once, as fast as
// the processor goes: codes below the space (compared as signed bytes, so
// 0x80-0xFF too) count up, the others down. Attributes stay.
void dissolve() {
    for (;;) {
        uint16_t changes = 0;
        for (uint16_t offset = 0; offset < kScreenBytes; offset = static_cast<uint16_t>(offset + 2)) {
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
// before each scroll (so nothing of it reaches row 24) and once at the end.
void scrollOff() {
    riseRowByRow([](uint8_t) { hw::fillText(kBottomRowOffset, 0, kRowBytes); });
    hw::fillText(kBottomRowOffset, 0, kRowBytes);
}

// Blank rows are pushed in at the top and the content slides down off the
// bottom, into the text memory past the displayed page.
void slideDown(const uint8_t (&blankRow)[kRowBytes]) {
    for (uint16_t step = 0; step < 26; ++step) {
        const auto top = static_cast<uint16_t>(step * kRowBytes);
        hw::copyToText(top, blankRow, kRowBytes);
        hw::moveText(top, static_cast<uint16_t>(top + kRowBytes), kScreenBytes);
        waitRetrace();
        delay(10);
    }
}

// The cells shrink from 16 scan lines to 2, the screen is cleared and the
// cell height comes back.
void fold() {
    for (uint8_t height = 15; height >= 1; --height) {
        setMaxScanLine(height);
        waitRetrace();
        delay(15);
    }
    clearScreen();
    setMaxScanLine(15);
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
