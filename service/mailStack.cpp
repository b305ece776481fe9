#include "service/mailStack.h"

#include "crashreport/moduleinfo/codeModulePath.h"
#include "mail/mailerBasic.h"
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
    std::call_once(loading, &mailStack::load, this);
    if (factory == nullptr) {
        return new unloadedMailer(failure);
    }
    return factory();
}

// Never unloaded: libcurl's set-up stays for the life of the process.
void mailStack::load() {
    const std::string cannot = "The mail library " + path + " could not be loaded: ";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        failure = cannot + (why != nullptr ? why : "unknown reason");
        return;
    }
    void* entry = dlsym(library, mailStackEntryName);
    if (entry == nullptr) {
        failure = cannot + "it lacks " + mailStackEntryName;
        dlclose(library);
        return;
    }
    factory = reinterpret_cast<mailer* (*)()>(entry);
}

mailStack& programMailStack() {
    static mailStack beside(codeModuleFolder() + mailStackFileName);
    return beside;
}
