#include "core/player/closing_message.h"

#include "core/bytes.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/prompt.h"
#include "core/short_string.h"
#include "core/state.h"
#include "core/video/video_access.h"

namespace core {

namespace {

constexpr ShortString masked(ShortString text) {
    for (uint16_t i = 0; i < text.length; ++i) {
        text.chars[i] = static_cast<uint8_t>(text.chars[i] ^ messageMask ^ text.length);
    }
    return text;
}

// The piece starting at position (from 1) with at most count characters;
// empty when the position is past the end.
void takePiece(const ShortString& text, uint8_t position, uint8_t count, ShortString& piece) {
    piece.length = 0;
    if (position < 1 || position > text.length) {
        return;
    }
    const auto available = static_cast<uint8_t>(text.length - position + 1);
    piece.length = available < count ? available : count;
    copyBytes(piece.chars, &text.chars[position - 1], piece.length);
}

// Waits for the start of a vertical retrace, reading input status
// register 1 directly; returns at once when one is in progress.
void waitForRetraceStart() {
    while ((hw::readPort(kInputStatus1Port) & kVerticalRetraceBit) == 0) {
    }
}

}  // namespace

// Only the masked form is in the program: the plain text is folded at
// compile time.
constexpr ShortString storedClosingMessage =
    masked(makeShortString("Thank you for watching - this text-mode presentation was played by textshow."));

TEXTSHOW_STATE ShortString closingMessage;
TEXTSHOW_STATE ShortString closingPiece;

void unmaskText(ShortString& text) {
    const uint8_t length = text.length;
    for (uint16_t i = 0; i < length; ++i) {
        text.chars[i] = static_cast<uint8_t>(text.chars[i] ^ messageMask ^ length);
    }
}

namespace {

// The stored form is read through a volatile view, so that the optimiser
// cannot fold the copy and the unmasking into the plain text at compile
// time: the program holds the masked bytes only, and they are what shows.
void copyStoredMessage(ShortString& text) {
    const volatile uint8_t* stored = &storedClosingMessage.length;
    text.length = stored[0];
    const volatile uint8_t* chars = storedClosingMessage.chars;
    for (uint16_t i = 0; i < text.length; ++i) {
        text.chars[i] = chars[i];
    }
}

}  // namespace

void runClosingMessage() {
    copyStoredMessage(closingMessage);
    unmaskText(closingMessage);
    textAttr = 15;
    resetTextMode();
    showCursor();

    // Slide in: each step writes the message's tail from column 1.
    promptColumn = 80;
    for (;;) {
        takePiece(closingMessage, promptColumn, 80, closingPiece);
        gotoXY(1, 1);
        writeLine(closingPiece);
        checkIoResult();
        waitForRetraceStart();
        if (promptColumn == 1) {
            break;
        }
        --promptColumn;
    }

    // Slide out: the message's head, cut off at column 79.
    promptColumn = 1;
    for (;;) {
        takePiece(closingMessage, 1, static_cast<uint8_t>(80 - promptColumn), closingPiece);
        gotoXY(promptColumn, 1);
        writeLine(closingPiece);
        checkIoResult();
        waitForRetraceStart();
        if (promptColumn == 80) {
            break;
        }
        ++promptColumn;
    }
}

}  // namespace core
