/* The player as a small-model MZ executable, header included: the code in
   one segment at the start of the load image, the data (read-only data,
   the presentation block, .bss, the player's state and the stack) in the
   next, which the header's SS names and start-up makes DS. No relocations:
   the data segment is found from SS. The header's spare bytes from 0x1C
   hold "TSBK", the block's offset in the file and its size, for the
   authoring tool. */

OUTPUT_FORMAT(binary)
ENTRY(_start)

HEADER_BYTES = 48;
STACK_BYTES = 8192;
BLOCK_BYTES = 38101;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT(__file_bytes % 512)                       /* bytes in the last page */
        SHORT((__file_bytes + 511) / 512)               /* 512-byte pages */
        SHORT(0)                                        /* relocations */
        SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
        SHORT((__stack_top - __load_data_end + 15) / 16) /* paragraphs needed past the image */
        SHORT(0xFFFF)                                   /* paragraphs wanted */
        SHORT(__code_paragraphs)                        /* SS, relative to the image */
        SHORT(__stack_top)                              /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0)                                        /* CS, relative to the image */
        SHORT(0x1C)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0x4B425354)                                /* "TSBK" */
        LONG(HEADER_BYTES + __code_paragraphs * 16 + presentationBlockOffset)
        SHORT(BLOCK_BYTES)
        . = HEADER_BYTES;
    }

    .text 0 : AT(HEADER_BYTES)
    {
        *(.text.start)
        *(.text .text.*)
        . = ALIGN(16);
    }
    __code_paragraphs = SIZEOF(.text) / 16;

    /* Offset 0 of the data segment is kept empty: no object has the
       address of a null pointer. */
    .data 0 : AT(HEADER_BYTES + SIZEOF(.text))
    {
        . = 16;
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(16);
        presentationBlockOffset = .;
        KEEP(*(textshow_block))
        . = ALIGN(16);
    }
    __load_data_end = .;
    __file_bytes = HEADER_BYTES + SIZEOF(.text) + SIZEOF(.data);

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        *(textshow_state)
        *(textshow_private)
        . = ALIGN(16);
        __bss_end = .;
        . += STACK_BYTES;
        __stack_top = .;
    }
    ASSERT(__stack_top <= 0xFFF0, "the data segment is over 64 KiB")
    ASSERT(presentationBlockOffset + 8101 <= 35536, "the music area lies past offset 35,536")

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }
}
