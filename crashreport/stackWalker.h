#pragma once

#include "crashreport/moduleinfo/fileVersion.h"

#include <cstddef>
#include <cstdint>
#include <ucontext.h>

// One frame of a walked stack, as the crash report writes it.
struct frameInfo {
    std::uint64_t pc;
    // The full path of the module file that holds pc, and its file-name part (pointing into it).
    const char* modulePathName;
    const char* moduleName;
    // The version numbers of that file.
    const fileVersion* moduleVersion;
    // Null when the line lookup failed.
    const char* sourceFile;
    // Null when the symbol lookup failed.
    const char* symbolName;
    // pc's offset from the symbol's start, 0 without a symbol.
    std::uint64_t symbolDisplacement;
    // 0 without line information.
    std::uint32_t lineNumber;
    std::uint64_t lineDisplacement;
    // pc as an address of the module file itself: what addr2line -e MODULE takes.
    std::uint64_t rebasedPc;
};

// Walks one thread's stack with the debug-help library and hands each frame to onFrame, from the
// innermost outwards. Without the library bound there are no frames. The walk itself allocates
// nothing; the symbol and line lookups of the library may, so they run under lookupBound, once
// per address and report (lookupCache). Modules are taken from moduleIndex where it has them.
class stackWalker {
public:
    virtual void onFrame(const frameInfo& frame) = 0;
    virtual ~stackWalker();

    // Starts a report: every module is indexed, no lookup is known or given up yet. Walks
    // without it read each frame's module from its file.
    static void beginReport();

    // The stack of context: a signal's context (its program counter was interrupted) or one taken
    // by getcontext on the walking thread.
    void walk(const ucontext_t& context, bool signalContext);

protected:
    // A walk is kept to this many frames, in memory set aside beforehand.
    static constexpr std::size_t maxFrames = 256;

    struct walkedFrame {
        std::uint64_t pc;
        // pc is the running instruction rather than a return address.
        bool exact;
    };

    // Steps through the stack into frames (room for so many) and returns their number. Only this
    // part reads the stack, so a thread that must hold still for it can go on afterwards.
    static std::size_t capture(const ucontext_t& context, bool signalContext, walkedFrame* frames,
                               std::size_t room);
    // Looks up and hands on count captured frames.
    void describe(const walkedFrame* frames, std::size_t count);

private:
    // The frames of walk.
    static walkedFrame frames[maxFrames];
};
