// Macros for the DOS programs' start-up code (.S files).
//
// REQUIRE_386 ends the program with a message on an 8086 or a 286, before
// any instruction those lack. FLAGS bits 12-15 tell them apart: an 8086 keeps them all set, a 286
// in real mode keeps them all clear, a 386 lets them be changed.
// The message is in the code segment, ended by '$'.

.macro REQUIRE_386 message
    pushfw
    popw %ax
    movw %ax, %bx                    // FLAGS as they came, put back at the end
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je 1f
    orw $0xF000, %cx
    pushw %cx
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    jnz 2f
1:
    pushw %cs
    popw %ds
    movw $\message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21
2:
    pushw %bx
    popfw
.endm

// CLEAR_BSS zeroes __bss_start up to __bss_end (ES = the data segment,
// direction flag clear).
.macro CLEAR_BSS
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
.endm
