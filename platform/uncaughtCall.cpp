#include "platform/uncaughtCall.h"

#include <exception>
#include <unwind.h>

// The personality routine of callUncaught's frame. The search for a handler (phase 1) fails
// there, so the C++ run-time calls std::terminate at the throw; a forced unwinding (a thread that
// is cancelled or exits) passes as through any frame.
extern "C" _Unwind_Reason_Code qvStopExceptionSearch(int, _Unwind_Action actions,
                                                     _Unwind_Exception_Class, _Unwind_Exception*,
                                                     _Unwind_Context*) {
    return (actions & _UA_FORCE_UNWIND) ? _URC_CONTINUE_UNWIND : _URC_FATAL_PHASE1_ERROR;
}

#if defined(__x86_64__)

// A frame-pointer function with ordinary call-frame information, so that stack walks and debuggers
// go through it, and with the personality routine above, which no compiler lets a C++ function
// name for itself.
__asm__(R"(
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
    .text
)");

#else

// Elsewhere the stack between the throw and here is unwound before std::terminate.
extern "C" void callUncaught(void (*body)(void*), void* context) {
    try {
        body(context);
    } catch (...) {
        std::terminate();
    }
}

#endif
