// Walking a stack of this process with libunwind, from a signal's context or one taken by
// getcontext. Nothing here allocates: a crash report walks while the process may be broken.

#define UNW_LOCAL_ONLY
#include "crashreport/dbghelp/ownProcess.h"
#include "crashreport/debugHelp.h"
#include "crashreport/loadedModules.h"
#include "platform/moduleFileName.h"

#include <cerrno>
#include <climits>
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

// A walk goes on from here after a call to an address where no code lies (a function pointer
// into the stack or the heap). libunwind finds no unwind entry there; the call has just pushed
// its return address, so the caller is the frame above the stack pointer. The walk's cursor reads
// the registers from this context for as long as the walk lasts; one walk runs at a time.
ucontext_t callerOfNowhere;

bool stepOutOfNowhere(unw_cursor_t* cursor, const ucontext_t& context, std::uint64_t stack) {
#if defined(__x86_64__)
    std::uint64_t returnAddress = 0;
    if (!readWord(stack, returnAddress)) {
        return false;
    }
    callerOfNowhere = context;
    callerOfNowhere.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(returnAddress);
    callerOfNowhere.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(stack + sizeof returnAddress);
    return unw_init_local2(cursor, &callerOfNowhere, 0) == 0;
#else
    (void)cursor;
    (void)context;
    (void)stack;
    return false;
#endif
}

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
               getModuleBase != nullptr && getModuleBase(process, frame->pc) == 0) {
        if (!stepOutOfNowhere(cursor, *context, frame->stack)) {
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
