#include "service/mailStack.h"

#include "crashreport/moduleinfo/codeModulePath.h"
#include "mail/mailerBasic.h"
#include "service/libraryBuildId.h"
#include "service/mailStackEntry.h"

#include <dlfcn.h>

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
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return cannot + (why != nullptr ? why : "unknown reason");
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
