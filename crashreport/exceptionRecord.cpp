#include "crashreport/exceptionRecord.h"

#include <cstring>
#include <cxxabi.h>
#include <exception>

namespace {

// Page-fault error code bits that the kernel passes in the context.
constexpr std::uint64_t faultWasWrite = 0x2;
constexpr std::uint64_t faultWasFetch = 0x10;
constexpr std::uint64_t pageFaultTrap = 14;

std::uint32_t sentCode(int signal) {
    switch (signal) {
    case SIGSEGV:
        return exceptionCode::accessViolation;
    case SIGBUS:
        return exceptionCode::inPageError;
    case SIGILL:
        return exceptionCode::illegalInstruction;
    case SIGFPE:
        return exceptionCode::floatInvalidOperation;
    case SIGTRAP:
        return exceptionCode::breakpoint;
    case SIGSYS:
        return exceptionCode::invalidSystemService;
    default:
        return exceptionCode::fatalAppExit;
    }
}

std::uint32_t floatingPointCode(int code) {
    switch (code) {
    case FPE_INTDIV:
        return exceptionCode::integerDivideByZero;
    case FPE_INTOVF:
        return exceptionCode::integerOverflow;
    case FPE_FLTDIV:
        return exceptionCode::floatDivideByZero;
    case FPE_FLTOVF:
        return exceptionCode::floatOverflow;
    case FPE_FLTUND:
        return exceptionCode::floatUnderflow;
    case FPE_FLTRES:
        return exceptionCode::floatInexactResult;
    case FPE_FLTSUB:
        return exceptionCode::arrayBoundsExceeded;
    default:
        return exceptionCode::floatInvalidOperation;
    }
}

std::uint64_t programCounter(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
#else
    (void)context;
    return 0;
#endif
}

// The access flag of an access violation at address: 0 read, 1 write, 8 execute. The page-fault
// error code tells an instruction fetch where the processor reports one; a read at the program
// counter itself is one too.
std::uint64_t accessKind(std::uint64_t address, const ucontext_t& context) {
#if defined(__x86_64__)
    const greg_t* registers = context.uc_mcontext.gregs;
    if (static_cast<std::uint64_t>(registers[REG_TRAPNO]) == pageFaultTrap) {
        std::uint64_t error = static_cast<std::uint64_t>(registers[REG_ERR]);
        if (error & faultWasFetch) {
            return 8;
        }
        if (error & faultWasWrite) {
            return 1;
        }
    }
    return address == programCounter(context) ? 8 : 0;
#else
    (void)address;
    (void)context;
    return 0;
#endif
}

// Whether a fault is the guard below the interrupted thread's stack: a read or a write so close
// to its stack pointer that no function's frame reaches further at once. Running code at such an
// address (a return address or a function pointer into the stack) is an access violation.
bool isStackOverflow(std::uint64_t address, std::uint64_t access, const ucontext_t& context) {
#if defined(__x86_64__)
    if (access == 8) {
        return false;
    }
    constexpr std::uint64_t reach = 64 * 1024;
    const std::uint64_t stackPointer =
        static_cast<std::uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
    return address + reach >= stackPointer && address < stackPointer + reach;
#else
    (void)address;
    (void)access;
    (void)context;
    return false;
#endif
}

} // namespace

exceptionRecord signalExceptionRecord(const siginfo_t& info, const ucontext_t& context) {
    exceptionRecord record = {};
    record.address = programCounter(context);
    const int signal = info.si_signo;
    if (info.si_code <= 0) {
        record.code = sentCode(signal);
        return record;
    }
    const std::uint64_t address = reinterpret_cast<std::uint64_t>(info.si_addr);
    const std::uint64_t access = accessKind(address, context);
    switch (signal) {
    case SIGSEGV:
        record.code = isStackOverflow(address, access, context) ? exceptionCode::stackOverflow
                                                                : exceptionCode::accessViolation;
        break;
    case SIGBUS:
        record.code = info.si_code == BUS_ADRALN ? exceptionCode::datatypeMisalignment
                                                 : exceptionCode::inPageError;
        break;
    case SIGILL:
        record.code = info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG
                          ? exceptionCode::privilegedInstruction
                          : exceptionCode::illegalInstruction;
        break;
    case SIGFPE:
        record.code = floatingPointCode(info.si_code);
        break;
    default:
        record.code = sentCode(signal);
        break;
    }
    if (record.code == exceptionCode::accessViolation ||
        record.code == exceptionCode::stackOverflow || record.code == exceptionCode::inPageError) {
        record.numberParameters = 2;
        record.parameters[0] = access;
        record.parameters[1] = address;
    }
    return record;
}

exceptionRecord terminateExceptionRecord(std::uint64_t address) {
    exceptionRecord record = {};
    record.address = address;
    std::exception_ptr current = std::current_exception();
    if (!current) {
        record.code = exceptionCode::fatalAppExit;
        return record;
    }
    // The run-time's exception pointer is the thrown object's address and nothing else.
    static_assert(sizeof current == sizeof(void*), "exception_ptr holds one pointer");
    void* object;
    std::memcpy(&object, &current, sizeof object);
    record.code = exceptionCode::cxxException;
    record.flags = 1;
    record.numberParameters = 3;
    record.parameters[1] = reinterpret_cast<std::uint64_t>(object);
    record.parameters[2] = reinterpret_cast<std::uint64_t>(abi::__cxa_current_exception_type());
    return record;
}
