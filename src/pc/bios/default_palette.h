#pragma once

// The BIOS's default DAC contents.

#include <cstdint>

#include "pc/vga/dac.h"

namespace pc::bios {

// Mode 3: entries 0-63 are the 64 EGA colours (R = 0x2A * bit 2 + 0x15 *
// bit 5, G = bits 1 and 4, B = bits 0 and 3); 64-255 are black.
constexpr vga::DacEntry mode3DacEntry(int index) {
    if (index >= 64) {
        return {};
    }
    const auto component = [index](int highBit, int lowBit) {
        return static_cast<uint8_t>(((index >> highBit) & 1) * 0x2A + ((index >> lowBit) & 1) * 0x15);
    };
    return {component(2, 5), component(1, 4), component(0, 3)};
}

// Mode 0x13: the 16 text colours first, a grey ramp next; the rest of the
// BIOS's colour ramps are not carried (the player passes through mode 0x13
// only on its way back to mode 3), so entries 32-255 are black.
constexpr vga::DacEntry mode13DacEntry(int index) {
    if (index < 16) {
        constexpr uint8_t kEgaIndex[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                           0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
        return mode3DacEntry(kEgaIndex[index]);
    }
    if (index < 32) {
        constexpr uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
        const uint8_t grey = kGrey[index - 16];
        return {grey, grey, grey};
    }
    return {};
}

}  // namespace pc::bios
