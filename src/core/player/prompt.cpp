#include "core/player/prompt.h"

#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/presentation.h"
#include "core/player/song_loop.h"
#include "core/player/found_extension.h"
#include "core/player/tall_screen.h"
#include "core/short_string.h"
#include "core/state.h"
#include "core/video/video_access.h"

namespace core {

// The blanks at both ends let a one-column move leave a blank behind, so no erasing is needed.
constexpr ShortString promptText = makeShortString("  Jump on [ENTER] to Continue... ");

TEXTSHOW_STATE uint8_t promptColumn;
TEXTSHOW_STATE uint8_t promptDirection;
TEXTSHOW_STATE uint8_t promptColourCounter;

namespace {

constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kWhite = 15;

}  // namespace

// The pulse: the attribute the next frame's text is written in.
void stepPromptColour() {
    const uint8_t counter = promptColourCounter;
    if (counter >= 5 && counter <= 15) {
        textAttr = kDarkGrey;
    } else if (counter >= 16 && counter <= 20) {
        textAttr = kLightGrey;
    } else if (counter >= 21 && counter <= 25) {
        textAttr = kWhite;
    } else if (counter >= 26 && counter <= 30) {
        textAttr = kLightGrey;
    } else if (counter >= 31 && counter <= 35) {
        textAttr = kDarkGrey;
    } else if (counter == 40) {
        textAttr = kDarkGrey;
        promptColourCounter = 11;
    }
    ++promptColourCounter;
}

// The bounce looks at the column just drawn.
void bouncePromptColumn() {
    if (promptColumn > 50 || promptColumn < 2) {
        promptDirection = promptDirection == 0 ? 1 : 0;
    }
    promptColumn = static_cast<uint8_t>(promptDirection != 0 ? promptColumn + 1 : promptColumn - 1);
}

void beginPrompt() {
    promptColumn = 2;
    hideCursor();
    promptDirection = 1;
    promptColourCounter = 1;
}

namespace {

void drawFrame(uint8_t promptRow) {
    gotoXY(promptColumn, promptRow);
    write(promptText);
    checkIoResult();
    bouncePromptColumn();
    stepPromptColour();
    if (songLoopsAtPrompt()) {
        waitRetraceKeepingSongGoing();
    } else {
        waitRetrace();
    }
}

}  // namespace

void runPromptLoop() {
    // Over a tall screen the art scrolls while it waits; the extension may
    // also loop the song.
    if (findExtension()) {
        if (extensionLoopsSong()) {
            loopSongAtPrompt();
        }
        if (extensionHasTallScreen()) {
            runTallScreenPrompt();
            return;
        }
    }
    beginPrompt();
    for (;;) {
        const uint8_t promptRow = optionsCopy[3];
        if (promptRowShown(promptRow)) {
            drawFrame(promptRow);
        } else if (songLoopsAtPrompt()) {
            // A frame at a time: a loop of keyboard reads alone would not
            // look at the song between two keys.
            waitRetraceKeepingSongGoing();
        }
        if (hw::readPort(kKeyboardDataPort) == kEnterMakeCode) {
            return;
        }
    }
}

}  // namespace core
