#pragma once

// The VGA DAC (colour look-up table): 256 entries of 6-bit red, green, blue.
// Ports: 0x3C6 pixel mask; 0x3C7 written sets the address and read mode,
// read gives the DAC state (3 in read mode, 0 in write mode); 0x3C8 written
// sets the address and write mode, read gives the address; 0x3C9 data (IBM
// VGA technical reference, "Video DAC"; FreeVGA, "DAC Operation"). There is
// one address for both directions. Data goes red, green, blue in turn
// through one component counter that either address write resets; after
// blue the address advances (8-bit wrap). An entry written is committed
// whole when its blue arrives, as the DAC latches the three components.
// Reads come from a read latch, loaded from the entry at the address when
// read mode is set and after each entry read in read mode: in write mode
// the data port gives the latch's stale colour, not the entry at the
// address.

#include <array>
#include <cstdint>

namespace pc::vga {

struct DacEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class Dac {
public:
    uint8_t pixelMask() const { return pixelMask_; }
    void setPixelMask(uint8_t mask) {
        pixelMask_ = mask;
        ++revision_;
    }
    // Changes with every change of the colours the DAC gives out.
    uint64_t revision() const { return revision_; }

    void setReadAddress(uint8_t address);
    void setWriteAddress(uint8_t address);
    uint8_t state() const { return readMode_ ? 0x03 : 0x00; }
    uint8_t address() const { return address_; }

    uint8_t readData();
    // Returns true when this write commits an entry (the blue component).
    bool dataWriteCommits() const { return component_ == 2; }
    void writeData(uint8_t value);

    const DacEntry& entry(uint8_t index) const { return entries_[index]; }
    void setEntry(uint8_t index, DacEntry entry);

private:
    std::array<DacEntry, 256> entries_{};
    DacEntry pending_{};
    DacEntry readLatch_{};
    uint8_t address_ = 0;
    uint8_t component_ = 0;
    bool readMode_ = false;
    uint8_t pixelMask_ = 0xFF;
    uint64_t revision_ = 0;
};

}  // namespace pc::vga
