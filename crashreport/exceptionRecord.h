#pragma once

#include <csignal>
#include <cstdint>
#include <ucontext.h>

// What the crash report says about the crash itself: the exception code and its parameters.
//
// This platform has no structured exceptions. A fatal signal stands for one, with this table from
// the signal (and its si_code) to the code and the parameters:
//
//   SIGSEGV, a fault                  c0000005 access violation: [0] 0 read, 1 write, 8 execute;
//                                              [1] the address
//   SIGSEGV, a read or a write        c00000fd stack overflow: [0] and [1] as for c0000005
//            within 64 KiB of the
//            stack pointer
//   SIGBUS, misaligned (BUS_ADRALN)   80000002 misaligned data
//   SIGBUS, another fault             c0000006 in-page error: [0] and [1] as for c0000005
//   SIGILL, privileged (ILL_PRVOPC,   c0000096 privileged instruction
//           ILL_PRVREG)
//   SIGILL, another fault             c000001d illegal instruction
//   SIGFPE  FPE_INTDIV                c0000094 integer division by zero
//           FPE_INTOVF                c0000095 integer overflow
//           FPE_FLTDIV                c000008e floating-point division by zero
//           FPE_FLTOVF                c0000091 floating-point overflow
//           FPE_FLTUND                c0000093 floating-point underflow
//           FPE_FLTRES                c000008f floating-point inexact result
//           FPE_FLTSUB                c000008c array bounds exceeded
//           FPE_FLTINV and others     c0000090 floating-point invalid operation
//   SIGABRT (abort)                   40000015 fatal application exit
//   SIGTRAP (a breakpoint)            80000003 breakpoint
//   SIGSYS (a bad system call)        c000001c invalid system service
//
// Memory the thread may not read or write that close to its stack pointer is the guard below its
// stack: the thread has run out of stack. Running code there is no overflow but a jump to a wrong
// address (a smashed return address, a function pointer into the stack): an access violation
// with [0] 8.
//
// A signal sent by a process (kill, tgkill, sigqueue, raise; abort raises SIGABRT so) carries no
// fault address: it gets the signal's code from the table (SIGSEGV c0000005, SIGBUS c0000006,
// SIGILL c000001d, SIGFPE c0000090, SIGABRT 40000015, SIGTRAP 80000003, SIGSYS c000001c) and no
// parameters. The address is the program counter of the interrupted thread, the flags are 0.
//
// A C++ exception that no handler catches (std::terminate) is e06d7363, flags 1 (it cannot be
// continued): [0] 0, [1] the thrown object's address, [2] the address of its std::type_info (the
// C++ run-time's information about the throw). std::terminate without a current exception is
// 40000015 without parameters, as abort.
struct exceptionRecord {
    std::uint32_t code;
    std::uint32_t flags;
    std::uint64_t address;
    std::uint32_t numberParameters;
    std::uint64_t parameters[15];
};

namespace exceptionCode {
constexpr std::uint32_t accessViolation = 0xc0000005;
constexpr std::uint32_t stackOverflow = 0xc00000fd;
constexpr std::uint32_t breakpoint = 0x80000003;
constexpr std::uint32_t invalidSystemService = 0xc000001c;
constexpr std::uint32_t inPageError = 0xc0000006;
constexpr std::uint32_t datatypeMisalignment = 0x80000002;
constexpr std::uint32_t illegalInstruction = 0xc000001d;
constexpr std::uint32_t privilegedInstruction = 0xc0000096;
constexpr std::uint32_t integerDivideByZero = 0xc0000094;
constexpr std::uint32_t integerOverflow = 0xc0000095;
constexpr std::uint32_t floatDivideByZero = 0xc000008e;
constexpr std::uint32_t floatOverflow = 0xc0000091;
constexpr std::uint32_t floatUnderflow = 0xc0000093;
constexpr std::uint32_t floatInexactResult = 0xc000008f;
constexpr std::uint32_t floatInvalidOperation = 0xc0000090;
constexpr std::uint32_t arrayBoundsExceeded = 0xc000008c;
constexpr std::uint32_t fatalAppExit = 0x40000015;
constexpr std::uint32_t cxxException = 0xe06d7363;
} // namespace exceptionCode

// The record of a fatal signal, from its information and the interrupted thread's context.
exceptionRecord signalExceptionRecord(const siginfo_t& info, const ucontext_t& context);

// The record of std::terminate at address: of the current C++ exception, or of none.
exceptionRecord terminateExceptionRecord(std::uint64_t address);
