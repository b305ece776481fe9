// A stand-in for the service object, so that the host runs as a real process in tests. It reports
// what happens to it through the host's callbacks. QV_FAKE_SERVICE chooses the behaviour:
//   failStart   the construction queues an error and throws, as with an unusable configuration
//   (unset)     the service runs and reloads successfully

#include "service/createService.h"

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

class fakeService : public service {
public:
    explicit fakeService(serviceCallbacks callbacks) : callbacks(callbacks) {
        callbacks.logInformation("Constructing");
        const char* behaviour = std::getenv("QV_FAKE_SERVICE");
        if (behaviour != nullptr && std::strcmp(behaviour, "failStart") == 0) {
            callbacks.logError("Configuration file not usable");
            throw std::runtime_error("Configuration file not usable");
        }
    }

    bool reload() override {
        callbacks.logInformation("Reloaded");
        return true;
    }

    void setState(int state) override { callbacks.log(300, {"State " + std::to_string(state)}); }

private:
    serviceCallbacks callbacks;
};

} // namespace

boost::shared_ptr<service> createService(serviceCallbacks callbacks) {
    return boost::make_shared<fakeService>(callbacks);
}
