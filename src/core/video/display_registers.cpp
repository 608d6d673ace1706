#include "core/video/display_registers.h"

#include "core/hw/hw.h"
#include "core/video/video_access.h"

namespace core {

namespace {

// A read of input status register 1 puts the attribute controller's flip-flop
// back to its index state.
void resetAttributeFlipFlop() { hw::readPort(kInputStatus1Port); }

uint8_t readAttribute(uint8_t index) {
    resetAttributeFlipFlop();
    hw::writePort(kAttributePort, static_cast<uint8_t>(index | kAttributePaletteOn));
    const uint8_t value = hw::readPort(kAttributeReadPort);
    resetAttributeFlipFlop();
    return value;
}

void writeAttribute(uint8_t index, uint8_t value) {
    resetAttributeFlipFlop();
    hw::writePort(kAttributePort, static_cast<uint8_t>(index | kAttributePaletteOn));
    hw::writePort(kAttributePort, value);
}

void writeSequencer(uint8_t index, uint8_t value) {
    hw::writePort(kSequencerIndexPort, index);
    hw::writePort(kSequencerDataPort, value);
}

uint8_t readSequencer(uint8_t index) {
    hw::writePort(kSequencerIndexPort, index);
    return hw::readPort(kSequencerDataPort);
}

}  // namespace

void turnBlinkOff() {
    const uint8_t mode = readAttribute(kAttributeModeControl);
    writeAttribute(kAttributeModeControl, static_cast<uint8_t>(mode & ~kBlinkEnableBit));
}

// The clocking mode and the clock change under a synchronous reset of the
// sequencer, as the BIOS's mode set makes them, so no character clock is cut
// short while memory is being read.
void useEightDotCells() {
    const uint8_t clocking = readSequencer(kSequencerClockingMode);
    const uint8_t misc = hw::readPort(kMiscOutputReadPort);
    writeSequencer(kSequencerReset, kSequencerSynchronousReset);
    hw::writePort(kMiscOutputWritePort, static_cast<uint8_t>((misc & ~kClockSelectBits) | kClock25MHz));
    writeSequencer(kSequencerClockingMode, static_cast<uint8_t>(clocking | kEightDotBit));
    writeSequencer(kSequencerReset, kSequencerRunning);
    writeAttribute(kAttributeHorizontalPanning, kNoPanningEightDots);
}

uint8_t dacEntryOfColour(uint8_t colour) {
    const uint8_t palette = readAttribute(colour);
    const uint8_t mode = readAttribute(kAttributeModeControl);
    const uint8_t select = readAttribute(kAttributeColourSelect);
    const auto high = static_cast<uint8_t>((select & 0x0C) << 4);
    if ((mode & kPaletteBits54SelectBit) != 0) {
        return static_cast<uint8_t>(high | ((select & 0x03) << 4) | (palette & 0x0F));
    }
    return static_cast<uint8_t>(high | (palette & 0x3F));
}

}  // namespace core
