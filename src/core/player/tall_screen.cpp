#include "core/player/tall_screen.h"

#include "core/block/block.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/player/found_extension.h"
#include "core/player/presentation.h"
#include "core/player/prompt.h"
#include "core/player/scroll_motion.h"
#include "core/player/song_loop.h"
#include "core/state.h"
#include "core/video/text_display.h"
#include "core/video/video_access.h"
#include "formats/block_extension.h"
#include "formats/block_layout.h"
#include "formats/presentation_options.h"

namespace core {

namespace {

namespace extension = formats::extension;

// 2 x 102 rows of 160 bytes: 32,640 of text memory's 32,768.
constexpr uint16_t kRingRows = 102;
// The scan lines the display shows in 16-line cells or the block's own
// font's (its 14-line cells fill the display past a 28th row).
constexpr uint16_t kDisplayLines = 400;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBlankAttribute = 0x07;

struct TallScreenWait {
    const extension::TallScreen* screen = nullptr;
    ScrollMotion motion;
    uint16_t windowRows = 0;  // the rows the display can touch, part rows included
    uint16_t shownTop = 0;    // the top row of the window text memory holds
    uint8_t shownScan = 0;
    uint16_t promptTop = 0;  // the top row the prompt was drawn for
    uint8_t promptDrawn = 0;
};

// Out of the data segment the BIOS and the driver see, so that a standard
// block's run finds its data where it always has.
TEXTSHOW_PRIVATE_STATE TallScreenWait wait;

// The cells' height: the art's font's, when it brings one; 14 lines under
// the block's own font, else 16.
uint8_t rowHeight() {
    if (artCellsShown()) {
        return displayCellHeight();
    }
    const bool customFont = presentationBlock[formats::kOptionsOffset + formats::kCustomFontFlagIndex] ==
                            formats::kCustomFontOn;
    return customFont ? static_cast<uint8_t>(kCellHeightForCustomFont + 1) : uint8_t{16};
}

// The scan lines the display shows: the rows of the art's font's cells
// fill 400 lines or a few less (392 of 14-line cells).
uint16_t shownLines() { return artCellsShown() ? displayLines() : kDisplayLines; }

uint16_t ringSlot(uint16_t row) { return static_cast<uint16_t>(row % kRingRows); }
uint16_t slotOffset(uint16_t slot) { return static_cast<uint16_t>(slot * kRowBytes); }

uint32_t rowCellsAt(uint16_t row) {
    return wait.screen->cellsAt + static_cast<uint32_t>(row) * kRowBytes;
}

void copyRowToSlot(uint16_t row, uint16_t slot) {
    if (row < wait.screen->rows) {
        hw::copyExtensionToText(slotOffset(slot), rowCellsAt(row), kRowBytes);
    }
}

// A row coming into the window goes to both of its places in the ring.
void bringInRow(uint16_t row) {
    copyRowToSlot(row, ringSlot(row));
    copyRowToSlot(row, static_cast<uint16_t>(ringSlot(row) + kRingRows));
}

bool inWindow(uint16_t row, uint16_t top) { return row >= top && row - top < wait.windowRows; }

// The rows of the window at `top` that the window at `shownTop` lacks. They
// lie in slots the display does not show now: two rows of the ring share a
// slot only 102 rows apart, farther than any window reaches.
void bringInWindow(uint16_t top) {
    for (uint16_t i = 0; i < wait.windowRows; ++i) {
        const auto row = static_cast<uint16_t>(top + i);
        if (!inWindow(row, wait.shownTop)) {
            bringInRow(row);
        }
    }
}

// The window's first slot: the ring place of its top row, from which the
// window runs on without a break into the second copy.
uint16_t windowSlot(uint16_t top) { return ringSlot(top); }

// The prompt's row and column count from 1, as the console's do.
uint16_t promptOffset(uint16_t top, uint8_t promptRow) {
    return static_cast<uint16_t>(slotOffset(static_cast<uint16_t>(windowSlot(top) + promptRow - 1)) +
                                 (promptColumn - 1) * 2);
}

// The prompt's row and the row its tail runs onto, as the art has them.
void restorePromptRows(uint16_t top, uint8_t promptRow) {
    const auto slot = static_cast<uint16_t>(windowSlot(top) + promptRow - 1);
    copyRowToSlot(static_cast<uint16_t>(top + promptRow - 1), slot);
    copyRowToSlot(static_cast<uint16_t>(top + promptRow), static_cast<uint16_t>(slot + 1));
}

// One frame of the prompt on the display's prompt row: the text where the
// console would write it, then the bounce and the pulse.
void drawPrompt(uint16_t top, uint8_t promptRow) {
    const uint16_t offset = promptOffset(top, promptRow);
    for (uint16_t i = 0; i < promptText.length; ++i) {
        hw::writeText(static_cast<uint16_t>(offset + i * 2), promptText.chars[i]);
        hw::writeText(static_cast<uint16_t>(offset + i * 2 + 1), textAttr);
    }
    bouncePromptColumn();
    stepPromptColour();
}

// The frame's start: the start address written before it has been taken
// up; the preset row scan goes with it, read as the frame begins; the
// prompt follows the rows it sits on.
void showFrame(uint8_t promptRow) {
    waitRetraceKeepingSongGoing();
    setPresetRowScan(wait.shownScan);
    if (!promptRowShown(promptRow)) {
        return;
    }
    if (wait.promptDrawn != 0 && wait.promptTop != wait.shownTop) {
        restorePromptRows(wait.promptTop, promptRow);
    }
    wait.promptTop = wait.shownTop;
    wait.promptDrawn = 1;
    drawPrompt(wait.shownTop, promptRow);
}

void blankSlots(uint16_t firstSlot, uint16_t count) {
    for (uint16_t i = 0; i < count * kScreenColumns; ++i) {
        const auto offset = static_cast<uint16_t>(slotOffset(firstSlot) + i * 2);
        hw::writeText(offset, kBlank);
        hw::writeText(static_cast<uint16_t>(offset + 1), kBlankAttribute);
    }
}

void showFromSlot(uint16_t slot) {
    waitRetraceEndKeepingSongGoing();
    setStartAddress(static_cast<uint16_t>(slot * kScreenColumns));
    waitRetraceKeepingSongGoing();
}

// Puts the display back at the start of text memory, where the closing
// effects work: the rows shown copied there unseen, then the start address
// moved. A window that overlaps the start is first shown from its second
// copy.
void settleAtTextStart(uint8_t rowHeight) {
    const auto visibleRows = static_cast<uint16_t>((shownLines() + rowHeight - 1) / rowHeight);
    const uint16_t rows = displayRows();
    uint16_t slot = windowSlot(wait.shownTop);
    if (slot != 0 && slot < visibleRows) {
        hw::moveText(slotOffset(slot), slotOffset(static_cast<uint16_t>(slot + kRingRows)),
                     static_cast<uint16_t>(visibleRows * kRowBytes));
        slot = static_cast<uint16_t>(slot + kRingRows);
        showFromSlot(slot);
    }
    if (slot != 0) {
        hw::moveText(slotOffset(slot), 0, static_cast<uint16_t>(rows * kRowBytes));
    }
    // Rows past the display's (25, or the art's font's) show only with the
    // block's font's 14-line cells; the closing effects clear the display's
    // rows, so the rest go blank here.
    if (visibleRows > rows) {
        blankSlots(rows, static_cast<uint16_t>(visibleRows - rows));
    }
    if (slot != 0) {
        showFromSlot(0);
    }
}

}  // namespace

void runTallScreenPrompt() {
    wait.screen = &foundExtension();
    const uint8_t height = rowHeight();
    const uint8_t promptRow = optionsCopy[formats::kPromptRowIndex];
    beginPrompt();
    const uint16_t lines = shownLines();
    wait.windowRows = static_cast<uint16_t>(lines / height + 2);
    beginScrollMotion(wait.motion, wait.screen->rows, height, lines, wait.screen->selfScroll);
    // The display shows its rows as the reveal left them; their second
    // copies, and the rows past them, are written now.
    const uint16_t revealedRows = displayRows();
    for (uint16_t row = 0; row < wait.windowRows; ++row) {
        if (row >= revealedRows) {
            copyRowToSlot(row, ringSlot(row));
        }
        copyRowToSlot(row, static_cast<uint16_t>(ringSlot(row) + kRingRows));
    }
    for (;;) {
        showFrame(promptRow);
        waitRetraceEndKeepingSongGoing();
        if (!stepScrollMotion(wait.motion, hw::readPort(kKeyboardDataPort))) {
            break;
        }
        const uint16_t top = topRow(wait.motion);
        if (top != wait.shownTop) {
            bringInWindow(top);
            setStartAddress(static_cast<uint16_t>(windowSlot(top) * kScreenColumns));
            wait.shownTop = top;
        }
        wait.shownScan = rowScan(wait.motion);
    }
    settleAtTextStart(height);
}

}  // namespace core
