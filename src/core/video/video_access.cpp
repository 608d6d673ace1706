/*
 * Turns the presentation's requests into VGA port accesses and BIOS or DOS interrupts. Palette,
 * scan line and retrace work goes straight to the ports, while cursor, mode, font and keyboard
 * flushing fill a register set for callInterrupt. Both font loaders go through the one buffer
 * fontToLoad, so each load overwrites the glyphs of the load before. They also begin with a mode 3
 * set, which clears the screen and returns palette, cursor and cell height to standard, so
 * anything of that kind must be set after the font.
 */
#include "core/video/video_access.h"

#include "core/bytes.h"
#include "core/console/console.h"
#include "core/hw/hw.h"
#include "core/state.h"

namespace core {

namespace {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint16_t kGlyphs = 256;

// The one register set of the layer, used by hideCursor and showCursor.
TEXTSHOW_STATE hw::RegisterSet cursorRegisters;
// loadFont's own copy of the font: the BIOS reads it through ES:BP, so it
// must have a far address of the program's.
TEXTSHOW_STATE FontImage fontToLoad;

// BIOS function 01h takes the first cursor line in CH and the last in CL. The set is zeroed first
// so that nothing stays from the previous call.
void setCursorShape(uint8_t startLine, uint8_t endLine) {
    cursorRegisters = hw::RegisterSet{};
    hw::setHighByte(cursorRegisters.ax, 0x01);
    hw::setHighByte(cursorRegisters.cx, startLine);
    hw::setLowByte(cursorRegisters.cx, endLine);
    callInterrupt(kVideoInterrupt, cursorRegisters);
}

// The index must go out first, as it picks the register the data port then reaches.
void writeCrtc(uint8_t index, uint8_t value) {
    hw::writePort(kCrtcIndexPort, index);
    hw::writePort(kCrtcDataPort, value);
}

}  // namespace

// The index is written once. The DAC steps through red, green and blue and on to the next entry by
// itself, so the bytes must be read in one unbroken run.
void readPalette(Palette& palette) {
    hw::writePort(kDacPixelMaskPort, 0xFF);
    hw::writePort(kDacReadIndexPort, 0);
    for (uint16_t i = 0; i < sizeof palette.bytes; ++i) {
        palette.bytes[i] = hw::readPort(kDacDataPort);
    }
}

void writePalette(const Palette& palette) {
    hw::writePort(kDacPixelMaskPort, 0xFF);
    hw::writePort(kDacWriteIndexPort, 0);
    for (uint16_t i = 0; i < sizeof palette.bytes; ++i) {
        hw::writePort(kDacDataPort, palette.bytes[i]);
    }
}

void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    hw::writePort(kDacWriteIndexPort, index);
    hw::writePort(kDacDataPort, red);
    hw::writePort(kDacDataPort, green);
    hw::writePort(kDacDataPort, blue);
}

void blackOutPalette() {
    // The counter is 16 bits wide because a uint8_t could never reach 256 and the loop would not
    // end.
    for (uint16_t i = 0; i < 256; ++i) {
        setDacEntry(static_cast<uint8_t>(i), 0, 0, 0);
    }
}

void setMaxScanLine(uint8_t value) { writeCrtc(kCrtcMaximumScanLine, value); }

void setDisplayedLines(uint16_t lines) {
    // For 392 lines the last one is 391, 0x187, and 0x87 is written.
    writeCrtc(kCrtcVerticalDisplayEnd, static_cast<uint8_t>((lines - 1) & 0xFF));
}

void setPresetRowScan(uint8_t value) { writeCrtc(kCrtcPresetRowScan, value); }

// Returns at once when a retrace is already running. To catch the start of a fresh one, call
// waitRetraceEnd first.
void waitRetrace() {
    while ((hw::readPort(kInputStatus1Port) & kVerticalRetraceBit) == 0) {
    }
}

void setStartAddress(uint16_t cell) {
    writeCrtc(kCrtcStartAddressHigh, static_cast<uint8_t>(cell >> 8));
    writeCrtc(kCrtcStartAddressLow, static_cast<uint8_t>(cell & 0xFF));
}

void waitRetraceEnd() {
    while ((hw::readPort(kInputStatus1Port) & kVerticalRetraceBit) != 0) {
    }
}

void setVideoMode(uint8_t mode) {
    hw::RegisterSet registers;
    registers.ax = hw::makeWord(0x00, mode);
    callInterrupt(kVideoInterrupt, registers);
}

void resetTextMode() {
    setVideoMode(0x13);
    setVideoMode(0x03);
}

// Bit 5 of the start line switches the cursor off.
void hideCursor() { setCursorShape(0x20, 0x20); }

void showCursor() { setCursorShape(0x06, 0x07); }

void loadFont(const FontImage& font) {
    copyBytes(fontToLoad.bytes, font.bytes, sizeof font.bytes);
    hw::RegisterSet registers;
    // Display page 0 is selected, then mode 3 is set. The mode set loads the BIOS's own font, so
    // it has to precede the 1110h call.
    registers.ax = 0x0500;
    callInterrupt(kVideoInterrupt, registers);
    registers.ax = 0x0003;
    callInterrupt(kVideoInterrupt, registers);
    const hw::FarAddress table = hw::farAddressOf(&fontToLoad);
    registers.ax = 0x1110;
    // BH is the bytes per glyph and BL the font block. CX and DX ask for 256 glyphs from character
    // 0.
    registers.bx = hw::makeWord(0x10, 0x00);
    registers.cx = 0x0100;
    registers.dx = 0x0000;
    registers.es = table.segment;
    registers.bp = table.offset;
    callInterrupt(kVideoInterrupt, registers);
}

// The glyphs go to the BIOS in pieces that fit loadFont's copy: all 256 of
// 16 lines or fewer, 128 at a time of 17 to 32. Each piece's 1110h call
// sets the cells' height and the display's rows for it again, the same way.
void loadExtensionFont(uint32_t fontAt, uint8_t height) {
    hw::RegisterSet registers;
    registers.ax = 0x0500;
    callInterrupt(kVideoInterrupt, registers);
    registers.ax = 0x0003;
    callInterrupt(kVideoInterrupt, registers);
    // The height must not be 0, since it divides here. With the 4096 bytes of 256 glyphs of 16
    // lines, a height of 20 gives 204 glyphs in the first piece and 52 in the second.
    const auto perPiece = static_cast<uint16_t>(sizeof fontToLoad.bytes / height);
    for (uint16_t first = 0; first < kGlyphs; first = static_cast<uint16_t>(first + perPiece)) {
        const uint16_t count = kGlyphs - first < perPiece ? static_cast<uint16_t>(kGlyphs - first) : perPiece;
        const uint32_t pieceAt = fontAt + static_cast<uint32_t>(first) * height;
        for (uint16_t i = 0; i < count * height; ++i) {
            fontToLoad.bytes[i] = hw::readExtension(pieceAt + i);
        }
        const hw::FarAddress table = hw::farAddressOf(&fontToLoad);
        registers.ax = 0x1110;
        registers.bx = hw::makeWord(height, 0x00);
        registers.cx = count;
        // The first character's number moves on with each piece, so a later piece adds to the
        // earlier ones instead of replacing them.
        registers.dx = first;
        registers.es = table.segment;
        registers.bp = table.offset;
        callInterrupt(kVideoInterrupt, registers);
    }
}

void maskKeyboardLine() {
    const uint8_t mask = hw::readPort(kPicMaskPort);
    hw::writePort(kPicMaskPort, static_cast<uint8_t>(mask | kKeyboardLineBit));
}

void unmaskKeyboardLine() {
    const uint8_t mask = hw::readPort(kPicMaskPort);
    // 0xFD is the complement of kKeyboardLineBit, so the other interrupt lines keep their state.
    hw::writePort(kPicMaskPort, static_cast<uint8_t>(mask & 0xFD));
}

void flushKeyboard() {
    hw::RegisterSet registers;
    // DOS function 0Ch empties the type-ahead buffer. AL is 0, which names no input function to
    // run afterwards, so the call does not wait for a key.
    registers.ax = 0x0C00;
    callInterrupt(kDosInterrupt, registers);
}

void initVideoLayer() {
    disableCtrlBreakCheck();
    textAttr = 15;
    flushKeyboard();
}

}  // namespace core
