// The player's first instructions. DOS has loaded the image after the
// MZ header, set CS:IP here and SS:SP to the top of the stack in the data
// segment (the header says where); DS and ES still hold the PSP. The data
// segment becomes DS and ES as well, .bss is cleared and the C++ side runs.
// Needs a 386: the code is 32-bit code with 16-bit prefixes.

#include "dos/runtime/startup.h"

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    REQUIRE_386 needs386
    cli
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    xorl %ebp, %ebp
    sti
    cld
    CLEAR_BSS
    calll dosMain
    movw $0x4CFF, %ax            // dosMain does not come back; if it did, say so
    int $0x21

needs386:
    .ascii "This presentation needs a 386 or later.\r\n$"
