#pragma once

#include <stdint.h>

namespace hw {

// The record handed to a software interrupt: ten 16-bit words in the order the
// program's console library lays them out.
struct RegisterSet {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t bp = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t ds = 0;
    uint16_t es = 0;
    uint16_t flags = 0;
};

// Byte halves of a register word (AL/AH, BL/BH, CL/CH, DL/DH).
constexpr uint8_t lowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
constexpr uint8_t highByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
constexpr void setLowByte(uint16_t& word, uint8_t value) {
    word = static_cast<uint16_t>((word & 0xFF00) | value);
}
constexpr void setHighByte(uint16_t& word, uint8_t value) {
    word = static_cast<uint16_t>((word & 0x00FF) | (value << 8));
}
constexpr uint16_t makeWord(uint8_t high, uint8_t low) {
    return static_cast<uint16_t>((high << 8) | low);
}

// Carry and zero flags as the processor lays them out in FLAGS.
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;

}  // namespace hw
