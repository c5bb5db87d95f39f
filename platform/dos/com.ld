/* The memory of a .COM program, as offsets from its program segment (PSP at 0, code at 100h):

     100h              code, read-only data, data      loaded from the file
     image end         stack (stackSize bytes)         grows down from the start of bss
     bss start         zeroed data: the scene state    may run past 64 KiB in flat real mode
     (far bss)         zeroed data reached through 32-bit pointers alone, placed last

   The stack and everything the code addresses by absolute 16-bit offset must lie below 10000h;
   the texture block at the end of the scene state is reached through 32-bit pointers and may lie
   above. An absolute reference past 64 KiB fails the link (R_386_16 out of range). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

stackSize = 0x4000;
comFileLimit = 65280; /* a .COM file is loaded whole into 64 KiB less the 256-byte PSP */

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.* .data.rel.ro .data.rel.ro.*) }
    __image_end = .;

    . = ALIGN(16) + stackSize;
    __stack_top = .;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        *(.far_bss .far_bss.*)
        . = ALIGN(16);
        __bss_end = .;
    }

    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }

    .comment 0 : { *(.comment) }
    /DISCARD/ : { *(.note .note.* .eh_frame .eh_frame_hdr .group) }

    ASSERT(__image_end - 0x100 <= comFileLimit, "the .COM file would exceed 65,280 bytes")
    ASSERT(__stack_top <= 0x10000, "code and data overlap the stack: they leave no room below 64 KiB")
    ASSERT(SIZEOF(.init_array) == 0, "a static object needs a constructor: the stub runs none")
}
