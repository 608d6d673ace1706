#include "core/player/presentation.h"

#include "core/block/block.h"
#include "core/bytes.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/music/music_driver.h"
#include "core/player/art_display.h"
#include "core/player/closing_message.h"
#include "core/player/prompt.h"
#include "core/state.h"
#include "core/video/clear_effects.h"
#include "core/video/fades.h"
#include "core/video/reveal_effects.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"
#include "formats/cmf_header.h"
#include "formats/presentation_options.h"

namespace core {

TEXTSHOW_STATE ScreenImage screenCopy;
TEXTSHOW_STATE uint8_t optionsCopy[4];
TEXTSHOW_STATE FontImage fontCopy;
TEXTSHOW_STATE Palette savedPalette;
TEXTSHOW_STATE Palette flashPalette;
TEXTSHOW_STATE Palette targetPalette;

namespace {

// Effect option values (formats/presentation_options.h); 1-5 are clear
// effects run by runClearEffect with the value minus 1, 6 is the white flash.
using formats::kFirstClearEffect;
using formats::kFirstRevealEffect;
using formats::kLastClearEffect;
using formats::kLastRevealEffect;
using formats::kWhiteFlash;
// The music area holds a song when it starts with the CMF signature's "C".
constexpr uint8_t kSongFirstByte = formats::cmf::kSignature[0];

uint8_t customFontFlag() { return presentationBlock[kOptionsOffset + kCustomFontFlagIndex]; }

bool driverAndSong() {
    return findMusicDriver() && presentationBlock[kMusicAreaOffset] == kSongFirstByte;
}

// Makes sure the keyboard line is not left masked when the program ends
// early, through a run-time error, while the line is masked.
void unmaskKeyboardLineOnExit() { unmaskKeyboardLine(); }

void loadCustomFont() {
    loadFont(fontCopy);
    setMaxScanLine(kCellHeightForCustomFont);
}

// The font the art is shown in: its extension's, when it brings one, else
// the block's own when the option asks. True when one was loaded, whose mode
// set brought back the default palette.
bool loadShownFont() {
    if (artBringsFont()) {
        loadArtFont();
        return true;
    }
    if (customFontFlag() == formats::kCustomFontOn) {
        loadCustomFont();
        return true;
    }
    return false;
}

void runClearEffectOption(uint8_t effect) {
    if (effect >= kFirstClearEffect && effect <= kLastClearEffect) {
        runClearEffect(static_cast<uint8_t>(effect - 1));
    }
}

// The opening white flash: fade to white, put the image in place unseen
// (loading the font and setting the art's cells meanwhile when asked), fade
// back into the colours found, or the art's own.
void openingWhiteFlash() {
    readPalette(flashPalette);
    fillBytes(targetPalette.bytes, 63, sizeof targetPalette.bytes);
    fadePalette(targetPalette);
    if (loadShownFont()) {
        // The font load's mode set brought the default palette back.
        writePalette(targetPalette);
    }
    setArtCells();
    putArtColours(flashPalette);
    copyDisplayImage(screenCopy);
    fadePalette(flashPalette);
}

}  // namespace

void runPresentation() {
    // Start-up.
    initConsole();
    initVideoLayer();
    initMusicDriverState();
    copyBytes(fontCopy.bytes, &presentationBlock[kFontImageOffset], kFontImageSize);
    maskKeyboardLine();
    exitProcedure = &unmaskKeyboardLineOnExit;
    if (driverAndSong()) {
        resetMusicDriver();
        loadSong(hw::farAddressOf(&presentationBlock[kMusicAreaOffset]));
        startSong();
    }
    readPalette(savedPalette);
    copyBytes(screenCopy.bytes, &presentationBlock[kScreenImageOffset], kScreenImageSize);
    copyBytes(optionsCopy, &presentationBlock[kOptionsOffset], sizeof optionsCopy);
    findArtDisplay();

    // Opening.
    const uint8_t openEffect = optionsCopy[kOpenEffectIndex];
    if (openEffect == kWhiteFlash) {
        openingWhiteFlash();
    } else {
        runClearEffectOption(openEffect);
        loadShownFont();
        setArtCells();
        writeArtColours();
        const uint8_t revealEffect = optionsCopy[kRevealEffectIndex];
        if (revealEffect >= kFirstRevealEffect && revealEffect <= kLastRevealEffect) {
            runRevealEffect(static_cast<uint8_t>(revealEffect - 1), screenCopy);
        }
    }

    // Prompt.
    runPromptLoop();

    // Closing.
    const uint8_t closeEffect = optionsCopy[kCloseEffectIndex];
    if (closeEffect == kWhiteFlash) {
        closingWhiteFlash();
    } else {
        runClearEffectOption(closeEffect);
    }
    clearScreen();
    writePalette(savedPalette);
    // The closing message's mode set brings back the standard display.
    resetDisplayShape();
    runClosingMessage();

    // Shutdown.
    if (driverAndSong()) {
        stopSong();
    }
    textAttr = 7;
    unmaskKeyboardLine();
    exitProcedure = nullptr;
    showCursor();
    exitProgram(0);
}

}  // namespace core
