#include "core/video/reveal_effects.h"

#include "core/console/console.h"
#include "core/video/fades.h"
#include "core/video/row_by_row_rise.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"

namespace core {

namespace {

// The palette goes black at once, the image is put in place unseen, and
// the palette fades back up to the colours found (the art's own, when it
// brings them).
void fadeIn(const ScreenImage& image) {
    Palette found;
    readPalette(found);
    blackOutPalette();
    copyDisplayImage(image);
    fadePalette(found);
}

// The image climbs in from the bottom one row after another, each image row
// put on the bottom row before the scroll takes it up.
void rollIn(const ScreenImage& image) {
    const uint16_t bottom = bottomRowOffset();
    riseRowByRow([&image, bottom](uint16_t row) { copyDisplayRow(image, row, bottom); });
    copyDisplayRow(image, static_cast<uint16_t>(displayRows() - 1), bottom);
}

// The image is put in place in cells two lines high, which then grow to
// their height (16, or the art's font's).
void unfold(const ScreenImage& image) {
    setMaxScanLine(1);
    copyDisplayImage(image);
    const auto tallest = static_cast<uint8_t>(displayCellHeight() - 1);
    for (uint8_t height = 1; height <= tallest; ++height) {
        waitRetrace();
        delay(12);
        setMaxScanLine(height);
        waitRetrace();
    }
}

}  // namespace

void runRevealEffect(uint8_t kind, ScreenImage image) {
    switch (kind) {
    case static_cast<uint8_t>(RevealKind::FadeIn): fadeIn(image); break;
    case static_cast<uint8_t>(RevealKind::RollIn): rollIn(image); break;
    case static_cast<uint8_t>(RevealKind::Unfold): unfold(image); break;
    default: break;
    }
}

}  // namespace core
