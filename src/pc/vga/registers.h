#pragma once

// The VGA's indexed register files, with the values a BIOS mode set loads.
// Register values for mode 3 and mode 0x13 as the standard VGA BIOS tables
// give them.

#include <array>
#include <cstdint>

namespace pc::vga {

namespace crtc {
constexpr uint8_t kHorizontalTotal = 0x00;
constexpr uint8_t kHorizontalDisplayEnd = 0x01;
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
}  // namespace crtc

namespace attribute {
constexpr uint8_t kModeControl = 0x10;
constexpr uint8_t kOverscanColor = 0x11;
constexpr uint8_t kColorPlaneEnable = 0x12;
constexpr uint8_t kColorSelect = 0x14;
constexpr uint8_t kRegisterCount = 0x15;
// Mode control bits.
constexpr uint8_t kGraphicsMode = 0x01;
constexpr uint8_t kLineGraphics = 0x04;
constexpr uint8_t kBlinkEnable = 0x08;
constexpr uint8_t kPaletteBits54Select = 0x80;
}  // namespace attribute

namespace sequencer {
constexpr uint8_t kClockingMode = 0x01;
constexpr uint8_t kCharacterMapSelect = 0x03;
constexpr uint8_t kRegisterCount = 0x05;
}  // namespace sequencer

using CrtcRegisters = std::array<uint8_t, crtc::kRegisterCount>;
using AttributeRegisters = std::array<uint8_t, attribute::kRegisterCount>;
using SequencerRegisters = std::array<uint8_t, sequencer::kRegisterCount>;
using GraphicsRegisters = std::array<uint8_t, 9>;

// The fields of the registers, by name. The byte arrays stay as the program
// wrote them (they read back as written); these decode them where used.
namespace crtc {
// IBM VGA technical reference, "Vertical Display Enable End Register" and
// "CRT Controller Overflow Register": bits 8 and 9 in overflow bits 1 and 6.
constexpr unsigned verticalDisplayEnd(const CrtcRegisters& registers) {
    return registers[kVerticalDisplayEnd] | ((registers[kOverflow] & 0x02) != 0 ? 0x100u : 0u) |
           ((registers[kOverflow] & 0x40) != 0 ? 0x200u : 0u);
}
// FreeVGA, "End Horizontal Display Register": the last character clock of
// a line that shows characters.
constexpr uint8_t horizontalDisplayEnd(const CrtcRegisters& registers) { return registers[kHorizontalDisplayEnd]; }
// The line compare (the split screen): after the scan line it names, the
// display starts again from character address 0 and row scan 0 (FreeVGA,
// "Line Compare Register").
constexpr unsigned lineCompare(const CrtcRegisters& registers) {
    return registers[kLineCompare] | ((registers[kOverflow] & kLineCompareBit8) != 0 ? 0x100u : 0u) |
           ((registers[kMaximumScanLine] & kLineCompareBit9) != 0 ? 0x200u : 0u);
}
// FreeVGA, "Maximum Scan Line Register": bits 0-4, the cell height less one;
// bit 7, double scanning.
constexpr uint8_t maximumScanLine(const CrtcRegisters& registers) {
    return static_cast<uint8_t>(registers[kMaximumScanLine] & 0x1F);
}
constexpr bool doubleScan(const CrtcRegisters& registers) { return (registers[kMaximumScanLine] & kDoubleScan) != 0; }
// FreeVGA, "Preset Row Scan Register": bits 0-4 the first frame line's row
// scan, bits 5-6 whole characters added to the start address (byte panning).
constexpr uint8_t presetRowScan(const CrtcRegisters& registers) {
    return static_cast<uint8_t>(registers[kPresetRowScan] & 0x1F);
}
constexpr uint8_t bytePanning(const CrtcRegisters& registers) {
    return static_cast<uint8_t>((registers[kPresetRowScan] >> 5) & 3);
}
// FreeVGA, "Cursor Start Register" (bit 5 disables the cursor, bits 0-4 its
// first row scan) and "Cursor End Register" (bits 0-4 its last).
constexpr bool cursorDisabled(const CrtcRegisters& registers) { return (registers[kCursorStart] & 0x20) != 0; }
constexpr uint8_t cursorStartLine(const CrtcRegisters& registers) {
    return static_cast<uint8_t>(registers[kCursorStart] & 0x1F);
}
constexpr uint8_t cursorEndLine(const CrtcRegisters& registers) {
    return static_cast<uint8_t>(registers[kCursorEnd] & 0x1F);
}
constexpr uint16_t cursorLocation(const CrtcRegisters& registers) {
    return static_cast<uint16_t>((registers[kCursorLocationHigh] << 8) | registers[kCursorLocationLow]);
}
constexpr uint16_t startAddress(const CrtcRegisters& registers) {
    return static_cast<uint16_t>((registers[kStartAddressHigh] << 8) | registers[kStartAddressLow]);
}
// IBM VGA technical reference, "Vertical Retrace End Register": bit 7
// protects registers 0-7 from writes, all but the line compare bit of the
// overflow register.
constexpr bool writeProtected(const CrtcRegisters& registers) { return (registers[kVerticalRetraceEnd] & 0x80) != 0; }
}  // namespace crtc

namespace attribute {
// IBM VGA technical reference, "Attribute Mode Control Register": bit 0
// graphics, bit 2 line graphics (the ninth dot of codes 0xC0-0xDF repeats
// the eighth), bit 3 blink (attribute bit 7 blinks; else it is intensity).
constexpr bool graphicsMode(const AttributeRegisters& registers) {
    return (registers[kModeControl] & kGraphicsMode) != 0;
}
constexpr bool lineGraphics(const AttributeRegisters& registers) {
    return (registers[kModeControl] & kLineGraphics) != 0;
}
constexpr bool blinkEnabled(const AttributeRegisters& registers) {
    return (registers[kModeControl] & kBlinkEnable) != 0;
}
}  // namespace attribute

namespace sequencer {
// FreeVGA, "Clocking Mode Register": bit 0 set makes cells 8 dots wide.
constexpr bool nineDotCells(const SequencerRegisters& registers) { return (registers[kClockingMode] & 0x01) == 0; }
// FreeVGA, "Character Map Select Register": map A (for attribute bit 3 set)
// in bits 5, 3-2; map B in bits 4, 1-0; the high bit is the block's bit 2.
constexpr uint8_t characterMapA(const SequencerRegisters& registers) {
    const uint8_t select = registers[kCharacterMapSelect];
    return static_cast<uint8_t>(((select >> 2) & 3) | ((select >> 3) & 4));
}
constexpr uint8_t characterMapB(const SequencerRegisters& registers) {
    const uint8_t select = registers[kCharacterMapSelect];
    return static_cast<uint8_t>((select & 3) | ((select >> 2) & 4));
}
// Where character generator block n (0-7) lies in plane 2: blocks 0-3 at
// 16 KiB steps, blocks 4-7 8 KiB into each of those.
constexpr uint32_t fontBlockOffset(uint8_t block) { return (block & 3u) * 0x4000u + (block >> 2) * 0x2000u; }
}  // namespace sequencer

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
