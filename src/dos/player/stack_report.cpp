/*
 * Measures stack use by filling the free space with a pattern and later counting, from the lowest
 * byte up, how much of it survives.
 */
#include "dos/player/stack_report.h"

#ifdef TEXTSHOW_DOS_STACK_REPORT

#include <stdint.h>

#include "dos/runtime/real_mode.h"

extern "C" uint8_t __bss_end[];  // the stack's lowest byte (player.ld)

namespace dos {
namespace {

constexpr uint8_t kPattern = 0xA5;
// Left alone above the stack pointer when painting: painting's own frame.
constexpr uint32_t kMargin = 64;

uint32_t stackPointer() {
    uint32_t pointer;
    asm volatile("movl %%esp, %0" : "=r"(pointer));
    return pointer;
}

}  // namespace

void paintFreeStack() {
    // Volatile keeps the compiler from dropping writes to memory that nothing here seems to use.
    volatile uint8_t* byte = __bss_end;
    const uint32_t end = stackPointer() - kMargin;
    for (uint32_t at = reinterpret_cast<uintptr_t>(__bss_end); at < end; ++at) {
        *byte++ = kPattern;
    }
}

void reportFreeStack() {
    const volatile uint8_t* byte = __bss_end;
    uint16_t untouched = 0;
    // The stack grows downwards, so the first changed byte marks its deepest reach; the count
    // stops at 0xFFFF.
    while (byte[untouched] == kPattern && untouched < 0xFFFF) {
        ++untouched;
    }
    pokeByte(0x0040, 0x00F0, static_cast<uint8_t>(untouched & 0xFF));
    pokeByte(0x0040, 0x00F1, static_cast<uint8_t>(untouched >> 8));
}

}  // namespace dos

#endif
