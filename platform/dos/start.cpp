// The start-up stub of every DOS program: from the state DOS leaves a .COM program in to the
// state the compiled C++ code needs, then main.
//
// DOS starts a .COM program with CS = DS = ES = SS = its program segment, IP = 100h and SP near
// the top of the segment. The -m16 code needs three more things:
// - the top half of ESP zero, because it addresses the stack through ESP;
// - data past 64 KiB (the texture block) and the display memory at A0000h reachable through
//   32-bit offsets, which needs flat real mode: every data segment register keeps its real-mode
//   base but gets a 4 GiB limit, loaded through a moment in protected mode. Only a CPU in real
//   mode allows that; under a memory manager or a multitasking host (virtual-8086 mode) the
//   switch would fault, so the stub checks first and refuses with a message;
// - its memory block large enough for the zeroed data, and that data zeroed.
#include <cstdint>

#include "platform/dos/dos_services.h"

extern "C" {
extern uint8_t __bss_start[];
extern uint8_t __bss_end[];
void dosCheckMachine();
void enterFlatRealMode();
void dosStartUp();
}

// The entry point, first in the file image (section .text.start is linked at 100h). First the
// processor check, in 8086 instructions only, so that an 8086 or a 286 reaches the refusal
// rather than an instruction it does not have. Then it clears the top half of ESP before any
// compiled code runs and checks the rest of the machine on DOS's stack. Once the checks pass,
// the stack moves to its reserved place below the zeroed data.
//
// The check tries to clear and then to set FLAGS bits 12..15 and reads back what the processor
// kept: an 8086 or 80186 keeps all four set, a 286 in real mode keeps them clear, a 386 or later
// lets some change.
asm(R"(
    .section .text.start, "ax"
    .code16
    .globl _start
_start:
    pushfw
    popw %cx                       # the flags DOS started the program with
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax                       # AX: the flags after clearing bits 12..15
    movw %cx, %bx
    orw $0xF000, %bx
    pushw %bx
    popfw
    pushfw
    popw %bx                       # BX: the flags after setting them
    pushw %cx
    popfw
    callw dosClassifyProcessor
    jc dosRefuseProcessor
    .code16gcc
    movzwl %sp, %esp
    cld
    calll dosCheckMachine
    movl $__stack_top, %esp
    calll enterFlatRealMode
    calll dosStartUp
    calll main
    movb $0x4C, %ah                # main's result in AL is the exit status
    int $0x21

# From the flags read back after clearing (AX) and after setting (BX) bits 12..15: the carry set
# where the processor is not a 386 or later. 8086 instructions only.
    .code16
    .globl dosClassifyProcessor
dosClassifyProcessor:
    andw $0xF000, %ax
    cmpw $0xF000, %ax              # an 8086 or 80186: the bits cannot be cleared
    je 1f
    testw $0xF000, %bx             # a 286 in real mode: they cannot be set
    jz 1f
    clc
    retw
1:  stc
    retw

# One line on standard error and exit status 1, in 8086 instructions only.
    .globl dosRefuseProcessor
dosRefuseProcessor:
    movw $0x4000, %ax              # INT 21h function 40h: write to a handle
    movw $2, %bx
    movw $processorMessageEnd - processorMessage, %cx
    movw $processorMessage, %dx
    int $0x21
    movw $0x4C01, %ax
    int $0x21
processorMessage:
    .ascii "This program needs a 386 or later processor.\r\n"
processorMessageEnd:
    .code16gcc

# The global descriptor table for the switch: a null entry and one data segment, base 0, limit
# 4 GiB (4 KiB granularity), writable, 16-bit (so SS keeps its 16-bit stack pointer).
    .section .data.flat_gdt, "aw"
    .p2align 3
flatGdt:
    .quad 0
    .quad 0x008F92000000FFFF
flatGdtEnd:
flatGdtr:
    .word flatGdtEnd - flatGdt - 1
    .long 0                        # linear address of flatGdt, filled in at run time

    .text
    .globl enterFlatRealMode
# Loads DS, ES, FS, GS and SS with the 4 GiB descriptor in protected mode, then returns to real
# mode and reloads them with the program segment: in real mode a segment load sets the base and
# keeps the limit. Interrupts stay off while the CPU is in protected mode.
enterFlatRealMode:
    pushfl
    xorl %eax, %eax
    movw %cs, %ax
    shll $4, %eax
    addl $flatGdt, %eax
    movl %eax, flatGdtr + 2
    cli
    lgdtl flatGdtr
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f                         # the 386 wants its prefetch queue flushed here
1:  movw $8, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    movw %bx, %ss
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %bx, %fs
    movw %bx, %gs
    movw %bx, %ss
    popfl
    retl
)");

namespace {

// Bit 0 of the machine status word: set in protected mode, and so in virtual-8086 mode. SMSW is
// allowed there, unlike a write to CR0.
bool inRealMode() {
    uint16_t msw = 0;
    asm volatile("smsw %0" : "=r"(msw));
    return (msw & 1u) == 0;
}

uint32_t memoryBlockBytes() {
    return uint32_t{static_cast<uint16_t>(dos::memoryBlockEnd() - dos::programSegment())} * 16u;
}

void writeError(const char* text) {
    // The text is in the program's segment below 64 KiB, so its offset is its 16-bit address.
    const auto offset = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text));
    dos::writeHandle(2, {dos::programSegment(), offset}, dos::textLength(text));
}

// Copies text (without its terminating zero) to at; returns the end of the copy.
char* append(char* at, const char* text) {
    while (*text != '\0') {
        *at++ = *text++;
    }
    return at;
}

// The decimal digits of value, written backwards in front of end; returns the first digit.
char* formatDecimal(uint32_t value, char* end) {
    do {
        *--end = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    return end;
}

constexpr uint8_t refusedStatus = 1;

}  // namespace

// On DOS's own stack, before anything is changed. Returns only if the program can run.
extern "C" void dosCheckMachine() {
    if (!inRealMode()) {
        writeError("This program needs real mode: run it without EMM386 and outside Windows.\r\n");
        dos::terminate(refusedStatus);
    }
    const auto needed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__bss_end));
    if (memoryBlockBytes() < needed) {
        char number[12] = {};
        char line[80] = {};
        char* at = append(line, "This program needs ");
        at = append(at, formatDecimal((needed + 1023u) / 1024u, number + sizeof number - 1));
        append(at, " KiB of free conventional memory.\r\n");
        writeError(line);
        dos::terminate(refusedStatus);
    }
}

// In flat real mode on the program's own stack: zero the data, whose first part the stack has
// not reached.
extern "C" void dosStartUp() {
    for (uint8_t* at = __bss_start; at != __bss_end; ++at) {
        *at = 0;
    }
}
