/*
 * Writes the crash report, one line at a time, into a pipe read by a child crashpost process.
 * writeCrashReport blocks SIGPIPE and runs writeReport under the loader's lock. writeReport
 * creates a reportImplementation, whose constructor starts crashpost and writes the heading; it
 * then writes the exception, the crashing thread's frames (through the stackWalker base's walk and
 * onFrame), the modules and the other threads. Each risky step runs under
 * reportRecovery::runGuarded, so a fault ends only that step. The destructor flushes the last
 * partial line and closes the pipe.
 */
#include "crashreport/crashReport.h"

#include "crashreport/catchableTypes.h"
#include "crashreport/loadedModules.h"
#include "crashreport/loaderLock.h"
#include "crashreport/moduleIndex.h"
#include "crashreport/moduleinfo/codeModulePath.h"
#include "crashreport/reportNumbers.h"
#include "crashreport/reportRecovery.h"
#include "crashreport/stackWalker.h"
#include "crashreport/threadContexts.h"
#include "support/modulePath.h"

#include <algorithm>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

extern char** environ;

// The crash path only reads these two ready strings; building them during a crash would allocate.
const reportCommand reportCommandLine = buildReportCommandLine();

namespace {

// The line being written, and how much of it there is.
char pendingLine[4096];
std::size_t pendingLength = 0;

// Room for the demangled type names of a C++ exception, set aside at start-up; the demangler
// enlarges it only for a name longer than this.
std::size_t demangledLength = 1024;
char* demangled = static_cast<char*>(std::malloc(demangledLength));

class reportImplementation : public stackWalker {
public:
    // The line buffer is static and shared, so it is emptied here. If crashpost cannot be started,
    // pipeWrite stays -1 and every write is dropped in send.
    explicit reportImplementation(const char* reason) : pipeWrite(-1) {
        pendingLength = 0;
        startReportProgram();
        write("Debug output for ");
        write(modulePath());
        write(" : ");
        write(reason);
        write("\n");
    }

    ~reportImplementation() override {
        flush();
        // The end of the input ends the report for crashpost.
        if (pipeWrite >= 0) {
            close(pipeWrite);
        }
    }

    // For a C++ exception with at least three parameters, parameter 2 is the type_info and
    // parameter 1 the object. The type lines and the object's address come first, and the numbered
    // lines then start at index 2. For example, with 4 parameters only parameters 2 and 3 get
    // [param] lines.
    void writeException(const exceptionRecord& record) {
        write("Exception ");
        write(hex8(record.code));
        write("#");
        write(hex8(record.flags));
        write("@");
        write(hex8(record.address));
        write("\n");
        std::uint32_t first = 0;
        if (record.code == exceptionCode::cxxException && record.numberParameters >= 3) {
            thrown = {reinterpret_cast<const std::type_info*>(record.parameters[2]),
                      reinterpret_cast<const void*>(record.parameters[1])};
            // Without type information (an exception from another language's run-time) there
            // are no type lines.
            if (thrown.type != nullptr) {
                // A fault while reading type information, or inside what(), ends only the type
                // lines; the object's address below is still written.
                reportRecovery::runGuarded(
                    [](void* self) {
                        auto& report = *static_cast<reportImplementation*>(self);
                        forEachCatchableType(*report.thrown.type, report.thrown.object,
                                             &reportImplementation::typeLine, self);
                    },
                    this);
            }
            write(hex8(record.parameters[1]));
            write("\n");
            first = 2;
        }
        for (std::uint32_t i = first; i < record.numberParameters; ++i) {
            write("[param ");
            write(hex8(i));
            write("=");
            write(hex8(record.parameters[i]));
            write("]\n");
        }
    }

    // Writes the symbol with its offset, and the file with its line, only where the walker found
    // them. A frame without them still gets its address, module, version and rebased address.
    void onFrame(const frameInfo& frame) override {
        write(hex8(frame.pc));
        write("\t");
        write(frame.moduleName);
        writeModuleVersion(*frame.moduleVersion);
        write(" # <0x");
        write(hex8(frame.rebasedPc));
        write(">");
        if (frame.symbolName != nullptr) {
            write(frame.symbolName);
            write("()+0x");
            write(hex8(frame.symbolDisplacement));
        }
        if (frame.sourceFile != nullptr) {
            write("[");
            write(frame.sourceFile);
            write(":");
            write(dec(frame.lineNumber));
            write("+0x");
            write(hex(frame.lineDisplacement));
            write("]");
        }
        write("\n");
    }

    void writeModules() {
        forEachLoadedModule(
            [](const loadedModule& module, void* self) {
                static_cast<reportImplementation*>(self)->writeModule(module);
                return true;
            },
            this);
    }

    // Threads are gathered into batches of threadContexts::batchRoom, and each full batch is
    // written at once, so the fixed arrays never overflow. The final writeBatch writes the
    // remainder, and writes nothing when the count is 0.
    void writeThreads() {
        threadContexts::prepare();
        batch.count = 0;
        threadContexts::forEachThread(
            [](pid_t thread, void* self) {
                auto& report = *static_cast<reportImplementation*>(self);
                report.batch.threads[report.batch.count++] = thread;
                if (report.batch.count == threadContexts::batchRoom) {
                    report.writeBatch();
                }
            },
            this);
        writeBatch();
    }

private:
    struct thrownObject {
        const std::type_info* type;
        const void* object;
    };

    void write(const char* text) { write(text, std::strlen(text)); }
    void write(const numberText& number) { write(number.text); }

    // A line goes out whole once it ends, or once it fills the room set aside for it: one
    // system call, and one wake-up of crashpost, per line rather than per piece.
    void write(const char* text, std::size_t length) {
        // Copies as much as fits and flushes a full buffer. For example, with 4000 bytes pending
        // and a 200-byte piece, 96 bytes fill the 4096 and go out, and the other 104 start the
        // next line.
        while (length > 0) {
            const std::size_t part = std::min(length, sizeof pendingLine - pendingLength);
            std::memcpy(pendingLine + pendingLength, text, part);
            pendingLength += part;
            text += part;
            length -= part;
            if (pendingLength == sizeof pendingLine) {
                flush();
            }
        }
        // Only the last byte is checked, so a newline in the middle of a piece waits until a later
        // line ends or the buffer fills.
        if (pendingLength > 0 && pendingLine[pendingLength - 1] == '\n') {
            flush();
        }
    }

    void flush() {
        send(pendingLine, pendingLength);
        pendingLength = 0;
    }

    void send(const char* text, std::size_t length) {
        // A partial write loops on the remainder. Once a write has failed, pipeWrite is -1 and
        // every later send returns at once.
        while (pipeWrite >= 0 && length > 0) {
            ssize_t written = ::write(pipeWrite, text, length);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // Nobody reads any more: the rest is skipped.
                close(pipeWrite);
                pipeWrite = -1;
                return;
            }
            text += written;
            length -= static_cast<std::size_t>(written);
        }
    }

    void startReportProgram() {
        int ends[2];
        // Without a pipe, pipeWrite stays -1 and the report is not sent anywhere.
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        char* arguments[] = {const_cast<char*>(reportCommandLine.program.c_str()),
                             const_cast<char*>(reportCommandLine.argument.c_str()), nullptr};
        // No handler of this process may run in the child, which shares its memory until exec.
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        // The parent's previous mask comes back only after vfork resumes it, that is, once the
        // child has called exec or _exit.
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        // vfork runs no fork handlers, so it cannot wait for a lock the crash left held.
        pid_t child = vfork();
        if (child == 0) {
            // dup2 onto the same descriptor would keep O_CLOEXEC and lose the pipe at exec, so the
            // flag is cleared instead. Otherwise dup2 makes a copy without the flag.
            if (ends[0] == STDIN_FILENO) {
                fcntl(STDIN_FILENO, F_SETFD, 0);
            } else {
                dup2(ends[0], STDIN_FILENO);
            }
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            // crashpost inherits only its standard input, output and error.
            close_range(3, ~0U, 0);
            sigset_t none;
            sigemptyset(&none);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            execve(arguments[0], arguments, environ);
            _exit(127);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // With the read end closed here, crashpost is the pipe's only reader, so writing fails
        // once crashpost has exited.
        close(ends[0]);
        pipeWrite = ends[1];
    }

    void writeModuleVersion(const fileVersion& v) {
        const int numbers[8] = {v.a, v.b, v.c, v.d, v.e, v.f, v.g, v.h};
        write(" v.");
        for (int i = 0; i < 8; ++i) {
            write(dec(numbers[i]));
            write(i == 3 ? "/" : i == 7 ? "" : ".");
        }
    }

    void writeModule(const loadedModule& loaded) {
        const indexedModule* indexed = moduleIndex::at(loaded.start);
        // Uses the index entry for a module whose start address is indexed; any other module is
        // read now.
        const indexedModule module = indexed != nullptr ? *indexed : moduleIndex::read(loaded);
        write(module.path);
        writeModuleVersion(module.version);
        write(" &");
        write(hex8(module.fileTime));
        write(" @");
        write(hex8(module.start));
        write(" ");
        write(hex8(module.size));
        write("\n");
    }

    // The threads listed so far, in their order: the others are asked for their contexts all at
    // once and walked while they wait; only then are the frames looked up and written.
    void writeBatch() {
        // The crashing thread is left out of asked, so asked, captured(i), frameCounts and
        // batchFrames are indexed by position among the other threads, not by position in
        // batch.threads.
        const pid_t self = gettid();
        pid_t asked[threadContexts::batchRoom] = {};
        std::size_t askedCount = 0;
        for (std::size_t i = 0; i < batch.count; ++i) {
            if (batch.threads[i] != self) {
                asked[askedCount++] = batch.threads[i];
            }
        }
        threadContexts::captureBatch(asked, askedCount);
        for (std::size_t i = 0; i < askedCount; ++i) {
            // Only the walk reads a thread's stack; the threads go on before the lookups.
            batch.walking = i;
            batch.frameCounts[i] = 0;
            // A thread that did not answer keeps a frame count of 0 and is not walked.
            if (threadContexts::captured(i) != nullptr) {
                reportRecovery::runGuarded(
                    [](void* self) {
                        auto& report = *static_cast<reportImplementation*>(self);
                        const std::size_t i = report.batch.walking;
                        report.batch.frameCounts[i] =
                            capture(*threadContexts::captured(i), true, batchFrames[i], maxFrames);
                    },
                    this);
            }
        }
        // Taken before release, after which the captured contexts are no longer read.
        bool answered[threadContexts::batchRoom];
        for (std::size_t i = 0; i < askedCount; ++i) {
            answered[i] = threadContexts::captured(i) != nullptr;
        }
        threadContexts::release();
        // j advances only for asked threads. For example, with batch {5, self, 9}: 5 is j 0, self
        // gets its (crash) line without frames (its frames came from walk earlier), and 9 is j 1.
        for (std::size_t i = 0, j = 0; i < batch.count; ++i) {
            const bool crashing = batch.threads[i] == self;
            if (!crashing && !answered[j++]) {
                continue;
            }
            write("Thread: #");
            write(hex8(static_cast<std::uint64_t>(batch.threads[i])));
            write(crashing ? " (crash)\n" : "\n");
            if (!crashing) {
                // j was advanced by the test above, so j - 1 is this thread's index among those
                // asked.
                batch.walking = j - 1;
                reportRecovery::runGuarded(
                    [](void* self) {
                        auto& report = *static_cast<reportImplementation*>(self);
                        const std::size_t i = report.batch.walking;
                        report.describe(batchFrames[i], report.batch.frameCounts[i]);
                    },
                    this);
            }
        }
        batch.count = 0;
    }

    static void typeLine(const std::type_info& type, const void* object, void* self) {
        auto& report = *static_cast<reportImplementation*>(self);
        int status = -1;
        // The demangler may reallocate the set-aside buffer; the returned pointer and the updated
        // length are kept for the next name. On failure, the mangled name is written instead.
        char* name = abi::__cxa_demangle(type.name(), demangled, &demangledLength, &status);
        if (status == 0 && name != nullptr) {
            demangled = name;
            report.write(name);
        } else {
            report.write(type.name());
        }
        // Only the entries for std::exception and boost::exception themselves add a message. The
        // walk hands them the object already adjusted to that base, so these casts reach the right
        // sub-object.
        if (type == typeid(std::exception)) {
            report.write(" \"");
            report.write(static_cast<const std::exception*>(object)->what());
            report.write("\"");
        } else if (type == typeid(boost::exception)) {
            report.write(" [[[");
            report.write(boost::diagnostic_information_what(
                *static_cast<const boost::exception*>(object), true));
            report.write("]]]");
        }
        report.write("\n");
    }

    int pipeWrite;
    thrownObject thrown = {nullptr, nullptr};
    struct {
        pid_t threads[threadContexts::batchRoom];
        std::size_t count;
        std::size_t frameCounts[threadContexts::batchRoom];
        // The thread of the batch being walked or described.
        std::size_t walking;
    } batch = {};

    // The walked frames of a batch's threads, set aside beforehand.
    static walkedFrame batchFrames[threadContexts::batchRoom][maxFrames];
};

stackWalker::walkedFrame reportImplementation::batchFrames[threadContexts::batchRoom]
                                                          [stackWalker::maxFrames];

// Carries the arguments through the loader-lock and runGuarded callbacks, which pass only a void
// pointer. report is set once the report object exists.
struct reportJob {
    const exceptionRecord* record;
    const ucontext_t* context;
    bool signalContext;
    reportImplementation* report;
};

// The whole report, while the loader's lock is held.
void writeReport(void* data) {
    reportJob& job = *static_cast<reportJob*>(data);
    // Leaving this scope flushes the report and closes the pipe, even when a guarded step below
    // was cut short.
    reportImplementation report("unhandled exception");
    job.report = &report;
    report.writeException(*job.record);
    // Every module's file is read here once, not again for each frame that lies in it.
    reportRecovery::runGuarded([](void*) { stackWalker::beginReport(); }, nullptr);
    // Each section is guarded on its own, so a fault in the stack walk still leaves the module and
    // thread lists to be written.
    reportRecovery::runGuarded(
        [](void* data) {
            reportJob& job = *static_cast<reportJob*>(data);
            job.report->walk(*job.context, job.signalContext);
        },
        &job);
    reportRecovery::runGuarded(
        [](void* data) { static_cast<reportJob*>(data)->report->writeModules(); }, &job);
    report.writeThreads();
}

} // namespace

reportCommand buildReportCommandLine() {
    // This fills codeModulePath's buffer too, before any thread starts.
    const std::string folder = codeModuleFolder();
    // codeModulePath() + folder.size() is the module's file name, the part of its path after the
    // folder.
    return {folder + "crashpost", codeModulePath() + folder.size()};
}

void writeCrashReport(const exceptionRecord& record, const ucontext_t& context,
                      bool signalContext) {
    // A crashpost that is missing or stops reading must not end the process by SIGPIPE.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    reportJob job = {&record, &context, signalContext, nullptr};
    runWithLoaderLock(&writeReport, &job);
    // Any SIGPIPE raised while writing stays pending while it is blocked. This loop takes every
    // pending one without waiting, so none is delivered once the old mask is back.
    const timespec none = {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}
