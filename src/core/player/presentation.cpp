#include "core/player/presentation.h"

#include "core/block/block.h"
#include "core/bytes.h"
#include "core/console/console.h"
#include "core/state.h"
#include "core/video/video_access.h"

namespace core {

TEXTSHOW_STATE ScreenImage screenCopy;
TEXTSHOW_STATE uint8_t optionsCopy[4];
TEXTSHOW_STATE FontImage fontCopy;
TEXTSHOW_STATE Palette savedPalette;
TEXTSHOW_STATE Palette flashPalette;
TEXTSHOW_STATE Palette targetPalette;

namespace {

constexpr uint8_t kCellHeightForCustomFont = 13;

uint8_t customFontFlag() { return presentationBlock[kOptionsOffset + kCustomFontFlagIndex]; }

// Makes sure the keyboard line is not left masked when the program ends
// early, through a run-time error, while the line is masked.
void unmaskKeyboardLineOnExit() { unmaskKeyboardLine(); }

void loadCustomFont() {
    loadFont(fontCopy);
    setMaxScanLine(kCellHeightForCustomFont);
}

}  // namespace

void runPresentation() {
    // Start-up.
    initConsole();
    initVideoLayer();
    copyBytes(fontCopy.bytes, &presentationBlock[kFontImageOffset], kFontImageSize);
    maskKeyboardLine();
    exitProcedure = &unmaskKeyboardLineOnExit;
    readPalette(savedPalette);
    copyBytes(screenCopy.bytes, &presentationBlock[kScreenImageOffset], kScreenImageSize);
    copyBytes(optionsCopy, &presentationBlock[kOptionsOffset], sizeof optionsCopy);

    // Opening.
    if (customFontFlag() == 1) {
        loadCustomFont();
    }

    // Closing.
    clearScreen();
    writePalette(savedPalette);

    // Shutdown.
    textAttr = 7;
    unmaskKeyboardLine();
    exitProcedure = nullptr;
    showCursor();
    exitProgram(0);
}

}  // namespace core
