/* TEXTFM.COM: one segment from offset 0x100 (the PSP below it), code,
   data, .bss and the stack in that order; all of it stays resident. */

OUTPUT_FORMAT(binary)
ENTRY(_start)

STACK_BYTES = 2048;

SECTIONS
{
    .text 0x100 : AT(0)
    {
        *(.text.start)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(16);
    }
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
        . += STACK_BYTES;
        __stack_top = .;
    }
    residentParagraphs = (__stack_top + 15) / 16;
    ASSERT(__stack_top <= 0xFFF0, "the driver is over 64 KiB")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}
