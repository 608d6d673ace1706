/*
 * Puts text on the screen by writing characters and attributes straight into text memory, while
 * the cursor is read and moved through BIOS calls. Each write takes the cursor position once,
 * advances a local copy over the cells and places the real cursor at the end. initConsole has to
 * come first: it settles the video mode, picks up textAttr and takes the Ctrl-Break vector that
 * exitProgram later gives back. A pending ioResult ends the program through checkIoResult, which
 * prints a report and goes on to exitProgram.
 */
#include "core/console/console.h"

#include "core/state.h"
#include "core/video/text_display.h"

namespace core {

TEXTSHOW_STATE uint8_t textAttr;
TEXTSHOW_STATE uint16_t ioResult;
TEXTSHOW_PRIVATE_STATE ExitProcedure exitProcedure;

namespace {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kCtrlBreakInterrupt = 0x1B;
constexpr uint8_t kLastColumn = 79;  // 0-based
// BIOS data area: current video mode.
constexpr hw::FarAddress kBiosVideoMode{0x0040, 0x0049};

// The Ctrl-Break vector found at start-up, put back by exitProgram.
TEXTSHOW_STATE hw::FarAddress savedCtrlBreakVector;
TEXTSHOW_STATE bool ctrlBreakVectorTaken;

// The console's own Ctrl-Break handler does nothing: a break never
// interrupts the presentation.
void ignoreCtrlBreak() {}

// The display's last row, 0-based: 24, or more in the art's own low cells.
uint8_t lastRow() { return static_cast<uint8_t>(displayRows() - 1); }

struct CursorPosition {
    uint8_t column = 0;  // 0-based
    uint8_t row = 0;     // 0-based
};

// BIOS function 0x03 with BH left at 0 asks for page 0; it returns the row in DH and the column in
// DL.
CursorPosition readCursor() {
    hw::RegisterSet registers;
    hw::setHighByte(registers.ax, 0x03);
    callInterrupt(kVideoInterrupt, registers);
    return CursorPosition{hw::lowByte(registers.dx), hw::highByte(registers.dx)};
}

void placeCursor(CursorPosition position) {
    hw::RegisterSet registers;
    hw::setHighByte(registers.ax, 0x02);
    registers.dx = hw::makeWord(position.row, position.column);
    callInterrupt(kVideoInterrupt, registers);
}

// BIOS scroll up of the whole screen; 0 lines blanks it.
void scrollScreenUp(uint8_t lines) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x06, lines);
    // BH is the attribute of the rows the scroll blanks, so they take the current colours.
    hw::setHighByte(registers.bx, textAttr);
    registers.cx = 0x0000;
    registers.dx = hw::makeWord(lastRow(), kLastColumn);
    callInterrupt(kVideoInterrupt, registers);
}

// Changes only the caller's copy of the position. On the last row the screen moves up and the row
// stays as it is.
void lineFeed(CursorPosition& position) {
    if (position.row == lastRow()) {
        scrollScreenUp(1);
    } else {
        ++position.row;
    }
}

void writeCharacters(const ShortString& text, CursorPosition& position) {
    for (uint16_t i = 0; i < text.length; ++i) {
        // Each cell is two bytes, character then attribute: row 1, column 79 gives (80 + 79) * 2 =
        // 318, with the attribute at 319. The next character then goes to row 2, column 0.
        const auto offset = static_cast<uint16_t>((position.row * 80 + position.column) * 2);
        hw::writeText(offset, text.chars[i]);
        hw::writeText(static_cast<uint16_t>(offset + 1), textAttr);
        if (position.column == kLastColumn) {
            position.column = 0;
            lineFeed(position);
        } else {
            ++position.column;
        }
    }
}

// Always adds three digits, with leading zeros: 7 becomes 007. Higher digits are dropped, so 1234
// gives 234.
void writeDecimal3(ShortString& text, uint16_t value) {
    text.chars[text.length++] = static_cast<uint8_t>('0' + (value / 100) % 10);
    text.chars[text.length++] = static_cast<uint8_t>('0' + (value / 10) % 10);
    text.chars[text.length++] = static_cast<uint8_t>('0' + value % 10);
}

void writeHex4(ShortString& text, uint16_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text.chars[text.length++] = static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]);
    }
}

void appendText(ShortString& text, const char* characters) {
    for (; *characters != '\0'; ++characters) {
        text.chars[text.length++] = static_cast<uint8_t>(*characters);
    }
}

// Code 5 at 1234:00AB prints "Runtime error 005 at 1234:00AB." The exit code is only the low byte
// of errorCode.
[[noreturn]] void runtimeError(uint16_t errorCode, hw::FarAddress place) {
    ShortString report{};
    appendText(report, "Runtime error ");
    writeDecimal3(report, errorCode);
    appendText(report, " at ");
    writeHex4(report, place.segment);
    appendText(report, ":");
    writeHex4(report, place.offset);
    appendText(report, ".");
    writeLine(report);
    exitProgram(static_cast<uint8_t>(errorCode));
}

}  // namespace

void initConsole() {
    const uint8_t mode = hw::readFar(kBiosVideoMode);
    // Modes 0 to 3 and 7 are the text modes and are kept; from a graphics mode the screen is
    // switched to mode 3.
    const bool textMode = mode <= 0x03 || mode == 0x07;
    if (!textMode) {
        hw::RegisterSet registers;
        registers.ax = 0x0003;
        callInterrupt(kVideoInterrupt, registers);
    }
    const CursorPosition cursor = readCursor();
    const auto cursorOffset = static_cast<uint16_t>((cursor.row * 80 + cursor.column) * 2);
    // The colours come from the cell under the cursor, with bit 7 (blink) removed: 0x87 becomes
    // 0x07. This has to follow the mode check, as a mode set clears the screen.
    textAttr = static_cast<uint8_t>(hw::readText(static_cast<uint16_t>(cursorOffset + 1)) & 0x7F);

    // The old vector must be read before function 0x25 replaces it, or exitProgram would put back
    // the console's own handler.
    savedCtrlBreakVector = getInterruptVector(kCtrlBreakInterrupt);
    const hw::FarAddress handler = hw::codeAddressOf(reinterpret_cast<const void*>(&ignoreCtrlBreak));
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x25, kCtrlBreakInterrupt);
    registers.ds = handler.segment;
    registers.dx = handler.offset;
    callInterrupt(kDosInterrupt, registers);
    ctrlBreakVectorTaken = true;
    // The delay needs no calibration here: busy work of a stated length is
    // the hardware layer's own (a DOS build calibrates it against the BIOS
    // timer tick).
}

// Takes 1-based positions and converts them to the BIOS's 0-based ones. A position off the display
// is ignored and the cursor stays where it was.
void gotoXY(uint8_t column, uint8_t row) {
    if (column < 1 || column > 80 || row < 1 || row > displayRows()) {
        return;
    }
    placeCursor(CursorPosition{static_cast<uint8_t>(column - 1), static_cast<uint8_t>(row - 1)});
}

void write(const ShortString& text) {
    CursorPosition position = readCursor();
    writeCharacters(text, position);
    placeCursor(position);
}

// A text that ends in the last column has already wrapped, so the line feed here moves one row
// further and leaves an empty row.
void writeLine(const ShortString& text) {
    CursorPosition position = readCursor();
    writeCharacters(text, position);
    position.column = 0;
    lineFeed(position);
    placeCursor(position);
}

void clearScreen() {
    scrollScreenUp(0);
    // The BIOS scroll leaves the cursor alone, so it is sent home separately.
    placeCursor(CursorPosition{0, 0});
}

void delay(uint16_t milliseconds) {
    if (milliseconds == 0) {
        return;
    }
    // Widened before multiplying, because the product needs 32 bits: 65535 ms is 65,535,000
    // microseconds.
    hw::busyWork(static_cast<uint32_t>(milliseconds) * 1000U);
}

void exitProgram(uint8_t exitCode) {
    if (exitProcedure != nullptr) {
        const ExitProcedure procedure = exitProcedure;
        // Cleared before the call, so that a procedure which itself ends in exitProgram is not
        // entered a second time.
        exitProcedure = nullptr;
        procedure();
    }
    // Skipped when initConsole never took the vector, since savedCtrlBreakVector would then hold
    // no real address.
    if (ctrlBreakVectorTaken) {
        ctrlBreakVectorTaken = false;
        hw::RegisterSet registers;
        registers.ax = hw::makeWord(0x25, kCtrlBreakInterrupt);
        registers.ds = savedCtrlBreakVector.segment;
        registers.dx = savedCtrlBreakVector.offset;
        callInterrupt(kDosInterrupt, registers);
    }
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x4C, exitCode);
    callInterrupt(kDosInterrupt, registers);
    // DOS does not return from function 0x4C.
    __builtin_trap();
}

void disableCtrlBreakCheck() {
    hw::RegisterSet registers;
    registers.ax = 0x3301;
    hw::setLowByte(registers.dx, 0x00);
    callInterrupt(kDosInterrupt, registers);
}

// DOS function 0x35 returns the vector in ES:BX.
hw::FarAddress getInterruptVector(uint8_t interruptNumber) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x35, interruptNumber);
    callInterrupt(kDosInterrupt, registers);
    return hw::FarAddress{registers.es, registers.bx};
}

void callInterrupt(uint8_t interruptNumber, hw::RegisterSet& registers) {
    hw::softwareInterrupt(interruptNumber, registers);
}

// Must not be inlined: the return address names the place in the caller that made the check, and
// inlined it would point one call further out.
[[gnu::noinline]] void checkIoResult() {
    if (ioResult == 0) {
        return;
    }
    const uint16_t errorCode = ioResult;
    // Taken before reporting, so a further check made during the exit does not report the same
    // error again.
    ioResult = 0;
    runtimeError(errorCode, hw::codeAddressOf(__builtin_return_address(0)));
}

}  // namespace core
