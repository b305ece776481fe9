#pragma once

#include "crashreport/exceptionRecord.h"

#include <string>
#include <ucontext.h>

// The crash report: a plain text written into a pipe that is the standard input of crashpost, the
// program of that name next to the module that holds this code. crashpost is not part of the
// system; nothing waits for it, and it goes on reading after the process has gone.
//
// The report, line by line:
//   Debug output for <program path> : unhandled exception
//   Exception <code>#<flags>@<address>, its C++ type lines, its parameters "[param <i>=<p>]"
//   one line per frame of the crashing thread
//   one line per module: <path> v.<file version>/<product version> &<file time> @<start> <size>
//   "Thread: #<id> (crash)" for the crashing thread, "Thread: #<id>" and its frames for others

// How crashpost is started: its path and its one argument, the file name of the module.
struct reportCommand {
    std::string program;
    std::string argument;
};

// crashpost in the folder of codeModulePath (alone without a folder), with the module's file name.
reportCommand buildReportCommandLine();

// Built during start-up, never during a crash.
extern const reportCommand reportCommandLine;

// Starts crashpost and writes the whole report of the crash described by record, walking the
// crashing thread's stack from context. Runs on the crashing thread; every failure on the way
// (no pipe, no crashpost, a crashpost that stops reading) is ignored.
void writeCrashReport(const exceptionRecord& record, const ucontext_t& context, bool signalContext);
