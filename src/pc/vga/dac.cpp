/*
 * Setting an address starts a cycle of three data accesses, and the third ends it: a write stores
 * the gathered colour, a read in read mode loads the next one. Data reads and writes move the same
 * counter whatever the mode. The revision rises once an entry is stored, not for its first two
 * bytes.
 */
#include "pc/vga/dac.h"

namespace pc::vga {

void Dac::setReadAddress(uint8_t address) {
    address_ = address;
    component_ = 0;
    readMode_ = true;
    readLatch_ = entries_[address_];
}

void Dac::setWriteAddress(uint8_t address) {
    address_ = address;
    component_ = 0;
    readMode_ = false;
}

uint8_t Dac::readData() {
    const uint8_t values[3] = {readLatch_.red, readLatch_.green, readLatch_.blue};
    const uint8_t value = values[component_];
    if (++component_ == 3) {
        component_ = 0;
        if (readMode_) {
            ++address_;
            // The next colour is latched now, so a later change to that entry does not show in the
            // reads that follow.
            readLatch_ = entries_[address_];
        }
    }
    return value;
}

void Dac::writeData(uint8_t value) {
    const auto sixBits = static_cast<uint8_t>(value & 0x3F);
    switch (component_) {
    case 0: pending_.red = sixBits; break;
    case 1: pending_.green = sixBits; break;
    default: pending_.blue = sixBits; break;
    }
    if (++component_ == 3) {
        component_ = 0;
        entries_[address_] = pending_;
        ++address_;
        ++revision_;
    }
}

void Dac::setEntry(uint8_t index, DacEntry entry) {
    entries_[index] = DacEntry{static_cast<uint8_t>(entry.red & 0x3F), static_cast<uint8_t>(entry.green & 0x3F),
                               static_cast<uint8_t>(entry.blue & 0x3F)};
    ++revision_;
}

}  // namespace pc::vga
