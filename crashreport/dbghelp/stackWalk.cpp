// Walking a stack of this process with libunwind, from a signal's context or one taken by
// getcontext. Nothing here allocates: a crash report walks while the process may be broken.

#define UNW_LOCAL_ONLY
#include "crashreport/dbghelp/ownProcess.h"
#include "crashreport/debugHelp.h"
#include "crashreport/loadedModules.h"
#include "platform/moduleFileName.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <libunwind.h>
#include <sys/uio.h>
#include <unistd.h>

static_assert(sizeof(unw_cursor_t) <= sizeof(stackFrame::state), "the walk's state must fit");
static_assert(alignof(unw_cursor_t) <= 16, "the walk's state must be aligned for the cursor");

namespace {

// The entry of the last lookup: the report asks for one at a time.
unw_proc_info_t lastEntry;

// Reads a word of this process's memory without faulting where it cannot be read.
bool readWord(std::uint64_t address, std::uint64_t& word) {
    iovec local = {&word, sizeof word};
    iovec remote = {reinterpret_cast<void*>(address), sizeof word};
    return process_vm_readv(ownProcess(), &local, 1, &remote, 1, 0) ==
           static_cast<ssize_t>(sizeof word);
}

#if defined(__x86_64__)
// How far above the stack pointer the walk looks for a return address: locals of some kilobytes.
constexpr std::uint64_t scannedWords = 1024;

// The length of an indirect call (FF /2) with this ModRM byte, and the SIB byte after it.
unsigned indirectCallLength(unsigned char modrm, unsigned char sib) {
    const unsigned mode = modrm >> 6;
    const unsigned operand = modrm & 7;
    if (mode == 3) {
        return 2; // call *%reg
    }
    unsigned length = operand == 4 ? 3 : 2;
    if (mode == 1) {
        length += 1;
    } else if (mode == 2 || operand == 5 || (operand == 4 && (sib & 7) == 5)) {
        length += 4; // a 32-bit displacement, also relative to the instruction pointer
    }
    return length;
}

// Whether a call instruction ends right before address, as one does before a return address: a
// direct call (E8 and four bytes) or an indirect one, the forms compilers emit.
bool followsCall(std::uint64_t address) {
    std::uint64_t word = 0;
    if (!readWord(address - sizeof word, word)) {
        return false;
    }
    unsigned char before[sizeof word];
    std::memcpy(before, &word, sizeof word);
    if (before[sizeof before - 5] == 0xe8) {
        return true;
    }
    for (unsigned length = 2; length <= 7; ++length) {
        const unsigned char* call = before + sizeof before - length;
        if (call[0] == 0xff && ((call[1] >> 3) & 7) == 2 &&
            indirectCallLength(call[1], length > 2 ? call[2] : 0) == length) {
            return true;
        }
    }
    return false;
}

// The walk goes on from here when the first frame runs where no code lies, after a call or a jump
// to nowhere (a function pointer into the stack or to null, a smashed return address). There is
// no unwind entry to say where its caller is. A call has just pushed its return address at the
// stack pointer; after a jump it lies further up, above the locals of the function that jumped.
// The first word from the stack pointer on that points into code right after a call instruction
// is taken for it. A stale code address among those locals would be taken as well: the frames
// from there on are a best guess. The walk's cursor reads the registers from this context for as
// long as the walk lasts; one walk runs at a time.
ucontext_t callerOfNowhere;

bool resumeAtCaller(unw_cursor_t* cursor, const ucontext_t& context, std::uint64_t stack) {
    for (std::uint64_t slot = stack; slot < stack + scannedWords * sizeof slot;
         slot += sizeof slot) {
        std::uint64_t candidate = 0;
        if (!readWord(slot, candidate)) {
            return false; // past the stack's end
        }
        if (loadedCodeAt(candidate) && followsCall(candidate)) {
            callerOfNowhere = context;
            callerOfNowhere.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(candidate);
            callerOfNowhere.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(slot + sizeof slot);
            return unw_init_local2(cursor, &callerOfNowhere, 0) == 0;
        }
    }
    return false;
}
#else
bool resumeAtCaller(unw_cursor_t*, const ucontext_t&, std::uint64_t) {
    return false;
}
#endif

} // namespace

extern "C" int StackWalk(pid_t process, stackFrame* frame, const ucontext_t* context,
                         functionTableAccessRoutine functionTableAccess,
                         getModuleBaseRoutine getModuleBase) {
    if (frame == nullptr || context == nullptr || process != ownProcess()) {
        errno = process != ownProcess() ? ESRCH : EINVAL;
        return 0;
    }
    unw_cursor_t* cursor = reinterpret_cast<unw_cursor_t*>(frame->state);
    bool first = !frame->started;
    if (first) {
        // libunwind takes the context as unw_context_t, which is ucontext_t here; it only reads
        // it.
        unw_context_t* start = const_cast<ucontext_t*>(context);
        if (unw_init_local2(cursor, start, frame->signalContext ? UNW_INIT_SIGNAL_FRAME : 0) != 0) {
            errno = EINVAL;
            return 0;
        }
        frame->started = true;
        frame->nextIsExact = false;
        frame->depth = 0;
    } else if (frame->depth == 1 && frame->exactPc && frame->functionTableEntry == nullptr &&
               !loadedCodeAt(frame->pc)) {
        if (!resumeAtCaller(cursor, *context, frame->stack)) {
            errno = 0;
            return 0;
        }
    } else {
        // A frame without an unwind entry cannot be stepped past reliably; the first may be a
        // jump into code without unwind entries, and its caller is still worth a try.
        if ((frame->functionTableEntry == nullptr && frame->depth > 1) || unw_step(cursor) <= 0) {
            errno = 0;
            return 0;
        }
    }
    unw_word_t pc = 0;
    unw_word_t stack = 0;
    if (unw_get_reg(cursor, UNW_REG_IP, &pc) != 0 || unw_get_reg(cursor, UNW_REG_SP, &stack) != 0 ||
        (!first && (pc == 0 || (getModuleBase != nullptr && getModuleBase(process, pc) == 0)))) {
        errno = 0;
        return 0;
    }
    frame->exactPc = first || frame->nextIsExact;
    // The frame after a signal's trampoline was interrupted, not called.
    frame->nextIsExact = unw_is_signal_frame(cursor) > 0;
    frame->pc = pc;
    frame->stack = stack;
    // A return address may lie just past its function, after a call that does not return.
    frame->functionTableEntry = functionTableAccess != nullptr
                                    ? functionTableAccess(process, frame->exactPc ? pc : pc - 1)
                                    : nullptr;
    ++frame->depth;
    return 1;
}

extern "C" const void* SymFunctionTableAccess(pid_t process, std::uint64_t address) {
    if (process != ownProcess()) {
        errno = ESRCH;
        return nullptr;
    }
    if (unw_get_proc_info_by_ip(unw_local_addr_space, address, &lastEntry, nullptr) != 0) {
        errno = ENOENT;
        return nullptr;
    }
    return &lastEntry;
}

extern "C" std::uint64_t SymGetModuleBase(pid_t process, std::uint64_t address) {
    loadedModule module;
    if (process != ownProcess() || !loadedModuleAt(address, module)) {
        errno = process != ownProcess() ? ESRCH : ENOENT;
        return 0;
    }
    return module.start;
}

extern "C" int EnumerateLoadedModules(pid_t process, enumerateLoadedModulesCallback callback,
                                      void* userContext) {
    if (process != ownProcess() || callback == nullptr) {
        errno = process != ownProcess() ? ESRCH : EINVAL;
        return 0;
    }
    struct call {
        enumerateLoadedModulesCallback callback;
        void* userContext;
    } c = {callback, userContext};
    forEachLoadedModule(
        [](const loadedModule& module, void* data) {
            call& c = *static_cast<call*>(data);
            // The program itself has no name in the loader's records.
            char path[PATH_MAX + 1];
            const char* name = module.name;
            if (name[0] == '\0') {
                moduleFileName(path, sizeof path);
                name = path;
            }
            return c.callback(name, module.start, module.size, c.userContext) != 0;
        },
        &c);
    return 1;
}

extern "C" int MiniDumpWriteDump(pid_t, int, int) {
    errno = ENOSYS;
    return 0;
}
