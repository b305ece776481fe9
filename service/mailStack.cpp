#include "service/mailStack.h"

#include "crashreport/moduleinfo/codeModulePath.h"
#include "mail/mailerBasic.h"
#include "service/libraryBuildId.h"
#include "service/libraryFileCheck.h"
#include "service/loadedBytesDigest.h"
#include "service/mailStackEntry.h"
#include "support/hexText.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stands in for the SMTP mailer when the mail stack could not be loaded: the failure reaches the
// error logger as every failed transfer does, and the unit goes on.
class unloadedMailer : public mailerBasic {
public:
    explicit unloadedMailer(const std::string& why) : reason(why) {}

    bool send() override {
        if (errorLogger != nullptr) {
            errorLogger->log(reason + "\n");
        }
        return false;
    }

private:
    const std::string reason;
};

// Without blocking: a named pipe put in the library's place would hold the open until something
// writes into it, and the service at its start with it. The check then refuses it.
int openLibrary(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

struct openFile {
    explicit openFile(const std::string& path) : fd(openLibrary(path)) {}
    ~openFile() {
        if (fd >= 0) {
            close(fd);
        }
    }
    openFile(const openFile&) = delete;
    openFile& operator=(const openFile&) = delete;

    const int fd;
};

// Whether the path still names the file open at fd.
bool namesOpenFile(const std::string& path, int fd) {
    struct stat named;
    struct stat opened;
    return stat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// A name the loader opens the file open at fd by, whatever the file's own names are now.
std::string descriptorName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Why the library open at fd is not the mail stack of this build, as a phrase that starts with
// "it"; empty when it is. Reads through the descriptor only.
std::string mailStackFault(int fd) {
    // A file cut short inside what the loader maps would end the process inside dlopen.
    const std::string fault = libraryFileFault(fd);
    if (!fault.empty()) {
        return fault;
    }
    // Its mailers must match this program's idea of a mailer, which only its own build ensures.
    const std::string found = libraryBuildId(fd);
    if (found != mailStackBuildId) {
        return "it belongs to another build than this program (build id " +
               (found.empty() ? std::string("none") : found) + ", expected " + mailStackBuildId +
               "): install the files of one build together";
    }
    // So would bytes of a whole file that read back otherwise than written (blocks of zeros left
    // by an interrupted copy or a crash of the file system).
    const std::string digest = loadedBytesDigest(fd);
    if (digest.empty()) {
        return std::string("it cannot be read: ") + std::strerror(errno);
    }
    if (hexEncode(digest) != mailStackDigest) {
        return "it is damaged: the bytes the loader would map are not those of this build's "
               "mail library";
    }
    return std::string();
}

} // namespace

const char* const mailStackFileName = "qv_mailstack.so";

mailStack::mailStack(const std::string& libraryPath)
    : path(libraryPath), kept(openLibrary(libraryPath)), factory(nullptr) {
    if (kept >= 0 && !mailStackFault(kept).empty()) {
        close(kept);
        kept = -1;
    }
}

mailStack::~mailStack() {
    // A library loaded through its descriptor keeps that name for the life of the process.
    if (kept >= 0 && factory == nullptr) {
        close(kept);
    }
}

mailer* mailStack::newMailer() {
    if (factoryFunction loaded = factory) {
        return loaded();
    }
    std::string failure;
    {
        // One thread loads; the others find its library, or try again after its failure.
        std::lock_guard<std::mutex> guard(loading);
        if (factory == nullptr) {
            failure = load();
        }
    }
    if (factoryFunction loaded = factory) {
        return loaded();
    }
    return new unloadedMailer(failure);
}

std::string mailStack::load() {
    const std::string cannot = "The mail library " + path + " could not be loaded: ";
    if (kept >= 0) {
        // By its path while that names it, so that the library keeps its name in crash reports
        // and debuggers; else (a new build renamed into place, the file removed) through its
        // descriptor, whose name lasts as long as the descriptor: the service then holds it for
        // good.
        const bool byPath = namesOpenFile(path, kept);
        const bool loaded = loadFrom(kept, byPath ? path : descriptorName(kept)).empty();
        if (loaded && !byPath) {
            return std::string();
        }
        close(kept);
        kept = -1;
        if (loaded) {
            return std::string();
        }
        // Changed in place since the start: the file at the path is all there is now.
    }
    const openFile file(path);
    if (file.fd < 0) {
        return cannot + "it cannot be opened: " + std::strerror(errno);
    }
    const std::string why = loadFrom(file.fd, path);
    return why.empty() ? why : cannot + why;
}

// A library that is used is never unloaded: libcurl's set-up stays for the life of the process.
// One that is refused is unloaded again, so that the next try loads the file then at the path.
std::string mailStack::loadFrom(int fd, const std::string& name) {
    const std::string fault = mailStackFault(fd);
    if (!fault.empty()) {
        return fault;
    }
    // The loader opens the name itself: a file renamed into place meanwhile is not the one
    // checked.
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return why != nullptr ? why : "unknown reason";
    }
    if (!namesOpenFile(name, fd)) {
        dlclose(library);
        return "it was replaced while it was being loaded";
    }
    void* entry = dlsym(library, mailStackEntryName);
    if (entry == nullptr) {
        dlclose(library);
        return std::string("it lacks ") + mailStackEntryName;
    }
    factory = reinterpret_cast<factoryFunction>(entry);
    return std::string();
}

mailStack& programMailStack() {
    static mailStack beside(codeModuleFolder() + mailStackFileName);
    return beside;
}
