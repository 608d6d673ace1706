#pragma once

// Real-mode access for the DOS programs, built by g++ -m16: 32-bit code
// run in real mode with operand and address size prefixes. Near pointers
// are offsets in the data segment (DS = SS); anything else is reached
// through FS with the segment loaded for each access, so no BIOS or DOS
// call in between can leave it stale.

#include <stdint.h>

namespace dos {

inline uint8_t inByte(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void outByte(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

inline uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(segment), "q"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

// One 16-bit read, so that a word an interrupt handler changes (the BIOS
// tick count) is never seen half old, half new. The word must not straddle
// the end of the segment (offset 0xFFFF).
inline uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t codeSegment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

inline uint16_t dataSegment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

// The near offset of one of the program's own objects.
inline uint16_t nearOffset(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

inline void disableInterrupts() { asm volatile("cli" ::: "memory"); }
inline void enableInterrupts() { asm volatile("sti" ::: "memory"); }

// The BIOS timer tick count at 0040:006C (18.2 Hz).
inline uint16_t biosTicks() { return peekWord(0x0040, 0x006C); }

}  // namespace dos
