#include "service/mailStack.h"

#include "crashreport/moduleinfo/codeModulePath.h"
#include "mail/mailerBasic.h"
#include "service/libraryBuildId.h"
#include "service/libraryFileCheck.h"
#include "service/mailStackEntry.h"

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

struct openFile {
    explicit openFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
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

} // namespace

const char* const mailStackFileName = "qv_mailstack.so";

mailStack::mailStack(const std::string& libraryPath) : path(libraryPath), factory(nullptr) {}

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

// A library that is used is never unloaded: libcurl's set-up stays for the life of the process.
// One that is refused is unloaded again, so that the next try loads the file then at the path.
std::string mailStack::load() {
    const std::string cannot = "The mail library " + path + " could not be loaded: ";
    // A file cut short inside what the loader maps would end the process inside dlopen: it is
    // checked first, through one descriptor.
    const openFile file(path);
    if (file.fd < 0) {
        return cannot + "it cannot be opened: " + std::strerror(errno);
    }
    const std::string fault = libraryFileFault(file.fd);
    if (!fault.empty()) {
        return cannot + fault;
    }
    // The loader opens the path itself, so that the library keeps its name in crash reports and
    // debuggers; a file renamed into place meanwhile is not the one checked.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return cannot + (why != nullptr ? why : "unknown reason");
    }
    if (!namesOpenFile(path, file.fd)) {
        dlclose(library);
        return cannot + "it was replaced while it was being loaded";
    }
    void* entry = dlsym(library, mailStackEntryName);
    if (entry == nullptr) {
        dlclose(library);
        return cannot + "it lacks " + mailStackEntryName;
    }
    // Its mailers must match this program's idea of a mailer, which only its own build ensures.
    const std::string found = libraryBuildId(library);
    if (found != mailStackBuildId) {
        dlclose(library);
        return cannot + "it belongs to another build than this program (build id " +
               (found.empty() ? std::string("none") : found) + ", expected " + mailStackBuildId +
               "): install the files of one build together";
    }
    factory = reinterpret_cast<factoryFunction>(entry);
    return std::string();
}

mailStack& programMailStack() {
    static mailStack beside(codeModuleFolder() + mailStackFileName);
    return beside;
}
