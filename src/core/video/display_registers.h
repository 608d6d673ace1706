#pragma once

// The registers that say how text cells look beyond the standard mode 3:
// the attribute controller's blink bit and palette registers, the
// sequencer's 8 or 9 dots a cell with the dot clock that goes with it, and
// the horizontal pixel panning. Each operation is one fixed sequence of port
// accesses (IBM VGA technical reference; FreeVGA's register pages).

#include <stdint.h>

namespace core {

constexpr uint16_t kAttributePort = 0x3C0;  // index, then data, in turn
constexpr uint16_t kAttributeReadPort = 0x3C1;
constexpr uint16_t kMiscOutputWritePort = 0x3C2;
constexpr uint16_t kMiscOutputReadPort = 0x3CC;
constexpr uint16_t kSequencerIndexPort = 0x3C4;
constexpr uint16_t kSequencerDataPort = 0x3C5;

// Attribute controller: the index's bit 5 keeps the palette in use (the
// display on) while a register is reached.
constexpr uint8_t kAttributePaletteOn = 0x20;
constexpr uint8_t kAttributeModeControl = 0x10;
constexpr uint8_t kAttributeHorizontalPanning = 0x13;
constexpr uint8_t kAttributeColourSelect = 0x14;
constexpr uint8_t kBlinkEnableBit = 0x08;
constexpr uint8_t kPaletteBits54SelectBit = 0x80;
// Sequencer: reset (0x01 asynchronous, 0x02 synchronous bit, both set to
// run) and clocking mode (bit 0: cells 8 dots wide).
constexpr uint8_t kSequencerReset = 0x00;
constexpr uint8_t kSequencerSynchronousReset = 0x01;
constexpr uint8_t kSequencerRunning = 0x03;
constexpr uint8_t kSequencerClockingMode = 0x01;
constexpr uint8_t kEightDotBit = 0x01;
// Miscellaneous output bits 2-3: the dot clock, 0 for 25.175 MHz (640
// dots a line), 1 for 28.322 MHz (720).
constexpr uint8_t kClockSelectBits = 0x0C;
constexpr uint8_t kClock25MHz = 0x00;
// Horizontal pixel panning that shows the cell's first dot first: 0 in
// 8-dot cells, 8 in 9-dot ones.
constexpr uint8_t kNoPanningEightDots = 0;

// Attribute bit 7 selects the 8 bright backgrounds rather than blinking.
void turnBlinkOff();

// Cells 8 dots wide on the 25 MHz clock, as a VGA's 640-dot modes are.
void useEightDotCells();

// The DAC entry the attribute controller shows for attribute colour 0-15,
// through its palette register, the mode control's bits 5-4 source and the
// colour select.
uint8_t dacEntryOfColour(uint8_t colour);

}  // namespace core
