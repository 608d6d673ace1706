#pragma once

// How a text attribute's colour reaches the screen: through the attribute
// controller's palette registers and colour select to a DAC index, and
// through the DAC (and its pixel mask) to a colour.

#include <cstdint>

#include "pc/vga/dac.h"
#include "pc/vga/frame.h"
#include "pc/vga/registers.h"

namespace pc::vga {

// Attribute colour (0-15) to DAC index.
inline uint8_t attributeToDacIndex(const AttributeRegisters& attribute, uint8_t colour) {
    const uint8_t enabled = static_cast<uint8_t>(colour & attribute[attribute::kColorPlaneEnable] & 0x0F);
    const uint8_t palette = static_cast<uint8_t>(attribute[enabled] & 0x3F);
    const uint8_t select = attribute[attribute::kColorSelect];
    uint8_t index = static_cast<uint8_t>((select & 0x0C) << 4);
    if ((attribute[attribute::kModeControl] & attribute::kPaletteBits54Select) != 0) {
        index = static_cast<uint8_t>(index | ((select & 0x03) << 4) | (palette & 0x0F));
    } else {
        index = static_cast<uint8_t>(index | palette);
    }
    return index;
}

// The colour a DAC index shows, packed as packRgba does.
inline uint32_t dacColour(const Dac& dac, uint8_t dacIndex) {
    const DacEntry& entry = dac.entry(static_cast<uint8_t>(dacIndex & dac.pixelMask()));
    return packRgba(expandSixBits(entry.red), expandSixBits(entry.green), expandSixBits(entry.blue));
}

}  // namespace pc::vga
