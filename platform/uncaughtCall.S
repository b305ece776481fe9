/* callUncaught on x86-64 (see uncaughtCall.h). An assembly file of its own: a compiler that
   optimises across files at link time sees neither what an asm statement inside C++ defines nor
   what it refers to, and would drop both.

   A frame-pointer function with ordinary call-frame information, so that stack walks and debuggers
   go through it, and with the personality routine qvStopExceptionSearch, which no compiler lets a
   C++ function name for itself. */

#if defined(__x86_64__)

    .text
    .globl callUncaught
    .type callUncaught, @function
callUncaught:
    .cfi_startproc
    .cfi_personality 0x9b, DW.ref.qvStopExceptionSearch
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdi, %rax
    movq %rsi, %rdi
    call *%rax
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size callUncaught, .-callUncaught

    .hidden DW.ref.qvStopExceptionSearch
    .weak DW.ref.qvStopExceptionSearch
    .section .data.rel.local.DW.ref.qvStopExceptionSearch,"awG",@progbits,DW.ref.qvStopExceptionSearch,comdat
    .align 8
    .type DW.ref.qvStopExceptionSearch, @object
    .size DW.ref.qvStopExceptionSearch, 8
DW.ref.qvStopExceptionSearch:
    .quad qvStopExceptionSearch

#endif

/* The stack of a program linked with this file is not executable. */
    .section .note.GNU-stack,"",@progbits
