#pragma once

// BIOS data area fields (segment 0x40) the emulated BIOS keeps.

#include <cstdint>

namespace pc::bios {

constexpr uint32_t kDataArea = 0x400;
constexpr uint32_t kKeyboardBufferHead = kDataArea + 0x1A;
constexpr uint32_t kKeyboardBufferTail = kDataArea + 0x1C;
constexpr uint16_t kKeyboardBufferStart = 0x1E;  // offsets within segment 0x40
constexpr uint16_t kKeyboardBufferEnd = 0x3E;
constexpr uint32_t kVideoMode = kDataArea + 0x49;
constexpr uint32_t kColumns = kDataArea + 0x4A;
constexpr uint32_t kPageSize = kDataArea + 0x4C;
constexpr uint32_t kPageOffset = kDataArea + 0x4E;
constexpr uint32_t kCursorPositions = kDataArea + 0x50;  // 8 pages, column then row
constexpr uint32_t kCursorShape = kDataArea + 0x60;
constexpr uint32_t kActivePage = kDataArea + 0x62;
constexpr uint32_t kCrtcBase = kDataArea + 0x63;
constexpr uint32_t kTimerTicks = kDataArea + 0x6C;
constexpr uint32_t kTimerOverflow = kDataArea + 0x70;
constexpr uint32_t kRowsMinusOne = kDataArea + 0x84;
constexpr uint32_t kCharacterHeight = kDataArea + 0x85;

// Where the emulated firmware's entry points lie. Vectors that point
// anywhere else reach no native service.
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint16_t kVideoServiceOffset = 0xF065;
constexpr uint16_t kDummyIretOffset = 0xFF53;  // holds an IRET, as in the IBM BIOS
constexpr uint16_t kDosSegment = 0x0070;
constexpr uint16_t kDosServiceOffset = 0x0400;

}  // namespace pc::bios
