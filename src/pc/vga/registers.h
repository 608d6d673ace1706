#pragma once

// The VGA's indexed register files, with the values a BIOS mode set loads.
// Register values for mode 3 and mode 0x13 as the standard VGA BIOS tables
// give them.

#include <array>
#include <cstdint>

namespace pc::vga {

namespace crtc {
constexpr uint8_t kHorizontalTotal = 0x00;
constexpr uint8_t kOverflow = 0x07;
constexpr uint8_t kPresetRowScan = 0x08;
constexpr uint8_t kMaximumScanLine = 0x09;
constexpr uint8_t kCursorStart = 0x0A;
constexpr uint8_t kCursorEnd = 0x0B;
constexpr uint8_t kStartAddressHigh = 0x0C;
constexpr uint8_t kStartAddressLow = 0x0D;
constexpr uint8_t kCursorLocationHigh = 0x0E;
constexpr uint8_t kCursorLocationLow = 0x0F;
constexpr uint8_t kVerticalRetraceEnd = 0x11;  // bit 7 write-protects 0x00-0x07
constexpr uint8_t kVerticalDisplayEnd = 0x12;
constexpr uint8_t kOffset = 0x13;
constexpr uint8_t kLineCompare = 0x18;
constexpr uint8_t kRegisterCount = 0x19;

// Maximum scan line (0x09) bits besides the cell height in bits 0-4, and the
// overflow bit of the line compare (IBM VGA technical reference, CRT
// controller registers; FreeVGA "Maximum Scan Line Register", "Overflow
// Register").
constexpr uint8_t kDoubleScan = 0x80;          // 0x09 bit 7: each scan line shown twice
constexpr uint8_t kLineCompareBit9 = 0x40;     // 0x09 bit 6
constexpr uint8_t kLineCompareBit8 = 0x10;     // 0x07 bit 4

// The line compare (the split screen): after the scan line it names, the
// display starts again from character address 0 and row scan 0.
constexpr unsigned lineCompare(const std::array<uint8_t, kRegisterCount>& registers) {
    return registers[kLineCompare] | ((registers[kOverflow] & kLineCompareBit8) != 0 ? 0x100u : 0u) |
           ((registers[kMaximumScanLine] & kLineCompareBit9) != 0 ? 0x200u : 0u);
}
}  // namespace crtc

namespace attribute {
constexpr uint8_t kModeControl = 0x10;
constexpr uint8_t kColorPlaneEnable = 0x12;
constexpr uint8_t kColorSelect = 0x14;
constexpr uint8_t kRegisterCount = 0x15;
// Mode control bits.
constexpr uint8_t kGraphicsMode = 0x01;
constexpr uint8_t kLineGraphics = 0x04;
constexpr uint8_t kBlinkEnable = 0x08;
constexpr uint8_t kPaletteBits54Select = 0x80;
}  // namespace attribute

using CrtcRegisters = std::array<uint8_t, crtc::kRegisterCount>;
using AttributeRegisters = std::array<uint8_t, attribute::kRegisterCount>;
using SequencerRegisters = std::array<uint8_t, 5>;
using GraphicsRegisters = std::array<uint8_t, 9>;

struct ModeRegisters {
    uint8_t miscOutput = 0;
    SequencerRegisters sequencer{};
    CrtcRegisters crtc{};
    GraphicsRegisters graphics{};
    AttributeRegisters attribute{};
};

// Mode 3: 80x25 colour text, 9-dot cells, 400 lines.
constexpr ModeRegisters kMode3Registers{
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

// Mode 0x13: 320x200 in 256 colours, each line scanned twice.
constexpr ModeRegisters kMode13Registers{
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x0E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

}  // namespace pc::vga
