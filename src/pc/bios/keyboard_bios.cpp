/*
 * Turns keyboard make codes into words of scan code and character and queues them in a ring held
 * in emulated memory. storeScanCode moves only the tail and takeKey only the head, and equal
 * pointers mean empty. The module has no state of its own, so resetKeyboardBuffer has to give both
 * pointers a valid offset before the other functions use them.
 */
#include "pc/bios/keyboard_bios.h"

#include <array>

#include "pc/bios/data_area.h"

namespace pc::bios {

namespace {

// Set 1 make code to ASCII, unshifted, for the keys that have a character.
constexpr std::array<uint8_t, 0x3A> kAsciiForScanCode = [] {
    // Each row string starts at the make code of its first key and relies on the codes running on
    // by one, so 's' lands at 0x1F. Codes not filled in stay 0.
    std::array<uint8_t, 0x3A> table{};
    const char* row1 = "1234567890-=";
    for (int i = 0; row1[i] != '\0'; ++i) table[static_cast<std::size_t>(0x02 + i)] = static_cast<uint8_t>(row1[i]);
    const char* row2 = "qwertyuiop[]";
    for (int i = 0; row2[i] != '\0'; ++i) table[static_cast<std::size_t>(0x10 + i)] = static_cast<uint8_t>(row2[i]);
    const char* row3 = "asdfghjkl;'`";
    for (int i = 0; row3[i] != '\0'; ++i) table[static_cast<std::size_t>(0x1E + i)] = static_cast<uint8_t>(row3[i]);
    const char* row4 = "\\zxcvbnm,./";
    for (int i = 0; row4[i] != '\0'; ++i) table[static_cast<std::size_t>(0x2B + i)] = static_cast<uint8_t>(row4[i]);
    table[0x01] = 0x1B;  // Esc
    table[0x0E] = 0x08;  // Backspace
    table[0x0F] = 0x09;  // Tab
    table[0x1C] = 0x0D;  // Enter
    table[0x39] = 0x20;  // Space
    return table;
}();

uint16_t readWord(const Memory& memory, uint32_t linear) { return memory.read16(linear); }

}  // namespace

void resetKeyboardBuffer(Memory& memory) {
    memory.write16(kKeyboardBufferHead, kKeyboardBufferStart);
    memory.write16(kKeyboardBufferTail, kKeyboardBufferStart);
}

// Drops the waiting keys by moving the head up to the tail; the words themselves stay in memory.
void flushKeyboardBuffer(Memory& memory) {
    memory.write16(kKeyboardBufferHead, readWord(memory, kKeyboardBufferTail));
}

bool keyBufferEmpty(const Memory& memory) {
    return readWord(memory, kKeyboardBufferHead) == readWord(memory, kKeyboardBufferTail);
}

void storeScanCode(Memory& memory, uint8_t scanCode) {
    const bool isBreak = (scanCode & 0x80) != 0;
    if (isBreak || scanCode >= kAsciiForScanCode.size() || scanCode == 0) {
        return;
    }
    // The scan code goes in the high byte: 0x1E, the A key, gives 0x1E61.
    const uint16_t word = static_cast<uint16_t>((scanCode << 8) | kAsciiForScanCode[scanCode]);
    const uint16_t tail = readWord(memory, kKeyboardBufferTail);
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= kKeyboardBufferEnd) {
        next = kKeyboardBufferStart;
    }
    // One slot stays unused, because filling it would make head equal tail and a full ring look
    // empty. The 16 words therefore hold at most 15 keys.
    if (next == readWord(memory, kKeyboardBufferHead)) {
        return;  // buffer full: the BIOS beeps and drops the key
    }
    // The pointers are offsets from kDataArea, not linear addresses.
    memory.write16(kDataArea + tail, word);
    memory.write16(kKeyboardBufferTail, next);
}

std::optional<uint16_t> takeKey(Memory& memory) {
    if (keyBufferEmpty(memory)) {
        return std::nullopt;
    }
    const uint16_t head = readWord(memory, kKeyboardBufferHead);
    const uint16_t word = readWord(memory, kDataArea + head);
    uint16_t next = static_cast<uint16_t>(head + 2);
    if (next >= kKeyboardBufferEnd) {
        next = kKeyboardBufferStart;
    }
    memory.write16(kKeyboardBufferHead, next);
    return word;
}

}  // namespace pc::bios
