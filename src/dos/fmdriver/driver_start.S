// TEXTFM.COM's entry points. DOS loads a .COM at offset 0x100 of one
// segment, its PSP at 0; CS = DS = ES = SS. The driver stays resident as
// it was loaded, code, data and stack together.
//
// driverEntry is what the driver's interrupt vector points at; programs
// recognise the driver by "Sound" 0x115 bytes after it. Both interrupt
// handlers run on the driver's own stack (the caller's may be small, and
// the upper half of its ESP is anyone's guess) with DS = ES = the driver's
// segment, and hand the C++ side the registers as PUSHAD left them.

#include "dos/runtime/startup.h"

    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    jmp comStart

    .balign 16
    .globl driverEntry
driverEntry:
    jmp driverInterrupt
    .org driverEntry + 0x10
    .ascii "FM music driver (textshow)"
    .org driverEntry + 0x115
    .ascii "Sound"

comStart:
    REQUIRE_386 needs386
    movl $__stack_top, %esp
    cld
    CLEAR_BSS
    calll driverInstall              // ends through DOS, resident or not

needs386:
    .ascii "The textshow FM driver needs a 386 or later.\r\n$"

// Saves the interrupted stack, switches to ours, and pushes everything.
.macro ENTER_DRIVER
    movw %ss, %cs:callerStackSegment
    movl %esp, %cs:callerStackPointer
    pushw %cs
    popw %ss                         // interrupts stay off for the next instruction too
    movl $__stack_top, %esp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    pushw %cs
    popw %ds
    pushw %cs
    popw %es
    cld
.endm

.macro LEAVE_DRIVER
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movw %cs:callerStackSegment, %ss
    movl %cs:callerStackPointer, %esp
.endm

// The driver's functions: BX = function; AX and DX carry the reply.
// Interrupts stay off throughout, so no timer tick comes in the middle.
driverInterrupt:
    ENTER_DRIVER
    leal 8(%esp), %eax               // the PUSHAD frame, past the four segments
    pushl %eax
    calll driverCall
    addl $4, %esp
    LEAVE_DRIVER
    iretw

// IRQ 0 at the driver's clock rate. Every so often (as many timer counts
// as the BIOS clock's period) the BIOS handler gets the tick too, and
// acknowledges the interrupt itself; otherwise the driver does.
    .globl timerEntry
timerEntry:
    ENTER_DRIVER
    calll driverTimerTick
    movb %al, %cs:chainToBios
    LEAVE_DRIVER
    testb $1, %cs:chainToBios
    jnz 1f
    pushw %ax
    movb $0x20, %al
    outb %al, $0x20
    popw %ax
    iretw
1:  ljmpw *%cs:biosTimerHandler

    .data
callerStackSegment: .word 0
callerStackPointer: .long 0
chainToBios: .byte 0
    .balign 4
    .globl biosTimerHandler
biosTimerHandler: .long 0            // offset, then segment
