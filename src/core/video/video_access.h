#pragma once

// The player's own hardware layer: the VGA DAC, two CRT controller registers,
// input status register 1, the interrupt controller's mask, and the BIOS and
// DOS services the presentation uses. Each operation is one fixed sequence of
// port accesses or software interrupts; none reads back a result.

#include <stdint.h>

#include "core/types.h"

namespace core {

// VGA ports.
constexpr uint16_t kDacPixelMaskPort = 0x3C6;
constexpr uint16_t kDacReadIndexPort = 0x3C7;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint16_t kInputStatus1Port = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;
// Master interrupt controller's mask register; bit 1 is the keyboard line.
constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint8_t kKeyboardLineBit = 0x02;

constexpr uint8_t kCrtcPresetRowScan = 0x08;
constexpr uint8_t kCrtcMaximumScanLine = 0x09;
constexpr uint8_t kCrtcVerticalDisplayEnd = 0x12;
constexpr uint8_t kCrtcStartAddressHigh = 0x0C;
constexpr uint8_t kCrtcStartAddressLow = 0x0D;

void readPalette(Palette& palette);
void writePalette(const Palette& palette);
void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void blackOutPalette();

void setMaxScanLine(uint8_t value);
// The last displayed scan line, `lines` - 1 of the 400 mode 3 shows (369
// to 400 lines: bit 8 of the value is set and bit 9 clear, as mode 3's
// overflow register holds them, so only the low byte is written).
void setDisplayedLines(uint16_t lines);
void setPresetRowScan(uint8_t value);
void waitRetrace();
// The display's first cell, by its cell number in text memory; the VGA
// takes it up at the start of the vertical retrace.
void setStartAddress(uint16_t cell);
// Returns once the vertical retrace is over (at once outside it).
void waitRetraceEnd();

void setVideoMode(uint8_t mode);
void resetTextMode();
void hideCursor();
void showCursor();
void loadFont(const FontImage& font);
// The same for 256 glyphs of `height` lines (1-32) at `fontAt` in the
// extension: cells that high, and the display's rows 400 / height.
void loadExtensionFont(uint32_t fontAt, uint8_t height);

void maskKeyboardLine();
void unmaskKeyboardLine();

void flushKeyboard();
void initVideoLayer();

}  // namespace core
