#include "core/video/reveal_effects.h"

#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/video/fades.h"
#include "core/video/row_by_row_rise.h"
#include "core/video/video_access.h"

namespace core {

namespace {


// The palette goes black at once, the image is put in place unseen, and
// the palette fades back up to the colours found.
void fadeIn(const ScreenImage& image) {
    Palette found;
    readPalette(found);
    blackOutPalette();
    hw::copyToText(0, image.bytes, sizeof image.bytes);
    fadePalette(found);
}

// The image climbs in from the bottom one row after another, each image row
// put on the bottom row before the scroll takes it up.
void rollIn(const ScreenImage& image) {
    riseRowByRow([&image](uint8_t row) {
        hw::copyToText(kBottomRowOffset, &image.bytes[row * kRowBytes], kRowBytes);
    });
    hw::copyToText(kBottomRowOffset, &image.bytes[kBottomRowOffset], kRowBytes);
}

// The image is put in place in cells two lines high, which then grow to 16.
void unfold(const ScreenImage& image) {
    setMaxScanLine(1);
    hw::copyToText(0, image.bytes, sizeof image.bytes);
    for (uint8_t height = 1; height <= 15; ++height) {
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
