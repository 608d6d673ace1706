// void dosCallInterrupt(uint32_t handler, hw::RegisterSet* registers)
//
// A software interrupt to the handler at `handler` (segment << 16 | offset,
// as the vector table holds it): AX..ES loaded from the set, the handler
// entered as INT does (FLAGS pushed, interrupts off, a far call), and all
// ten words stored back, FLAGS as the handler's IRET left them. Going
// through the vector by hand keeps the interrupt number a run-time value
// without writing into the code.
//
// The set's layout: AX 0, BX 2, CX 4, DX 6, BP 8, SI 10, DI 12, DS 14,
// ES 16, FLAGS 18. Called from 32-bit-prefixed code (calll/retl, cdecl);
// DS = SS = the program's data segment.

    .code16
    .text
    .globl dosCallInterrupt
dosCallInterrupt:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movl 44(%esp), %eax          // handler (8 saved words + 32 pushal + 4 return)
    movl 48(%esp), %esi          // the register set
    pushl %eax                   // the far pointer the call goes through
    pushl %esi
    movw 0(%esi), %ax
    movw 2(%esi), %bx
    movw 4(%esi), %cx
    movw 6(%esi), %dx
    movw 8(%esi), %bp
    movw 12(%esi), %di
    movw 16(%esi), %es
    pushw 14(%esi)
    movw 10(%esi), %si
    popw %ds
    pushfw
    cli
    lcallw *%ss:6(%esp)          // over FLAGS (2) and the set's address (4)
    pushfw
    pushw %ds
    pushw %si
    pushw %ss
    popw %ds
    andl $0xFFFF, %esp
    movl 6(%esp), %esi
    movw %ax, 0(%esi)
    movw %bx, 2(%esi)
    movw %cx, 4(%esi)
    movw %dx, 6(%esi)
    movw %bp, 8(%esi)
    movw %di, 12(%esi)
    movw %es, 16(%esi)
    popw 10(%esi)
    popw 14(%esi)
    popw 18(%esi)
    addl $8, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    cld
    retl
