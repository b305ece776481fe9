#pragma once

#include "mail/mailErrorLogger.h"
#include "service/service.h"
#include "service/unitStates.h"
#include "support/threadGroup.h"
#include "xmlconfig/xmlConfiguration.h"
#include "xmlconfig/xmlFileLoad.h"

#include <atomic>
#include <boost/function.hpp>
#include <memory>
#include <string>
#include <vector>

// The monitoring service: loads qv.xml, runs one unit per monitor element, stops them all, and
// starts them again from the file on request.
class qvService : public service, private serviceCallbacks {
public:
    // Loads the schema next to the program and the configuration, then starts the units. Throws
    // std::runtime_error when the configuration file gives no document.
    explicit qvService(const serviceCallbacks& callbacks);
    ~qvService() override;

    bool reload() override;
    void setState(int requested) override;

    // Reads the file again and starts one unit for every monitor element.
    void start();
    // Reads qv.xml into the configuration document and runs the onload pass over it; says whether
    // the file was loaded, or why not.
    fileLoadResult loadConfiguration();

private:
    // Writes every mail delivery error as an error event.
    class mailLogForwarder : public mailErrorLogger {
    public:
        explicit mailLogForwarder(const boost::function<void(std::string)>& logError);
        void log(const std::string& message) override;

    private:
        boost::function<void(std::string)> logError;
    };

    // Follows a refusal of the file with the loader's reason and the file's path.
    void logWhyNotLoaded(const fileLoadResult& loaded);
    // Reads the file again and starts one unit for every monitor element, each going on from the
    // state handed over for its monitor; without a file to start, the states are kept.
    void startFrom(std::vector<heldState> handed);
    // Starts one unit for every monitor element of the document as it stands, which has a root.
    void startUnits(std::vector<heldState> handed);
    void startUnit(wxXmlNode* monitor, wxXmlNode* root, int place,
                   std::unique_ptr<unitState> state);

    mailLogForwarder forwarder;
    xmlConfiguration configuration;
    // Before the units: they hand their states over until they have ended.
    unitStates states;
    // While a reload stops the units: a notice it cuts short goes on with the unit's state.
    std::atomic<bool> reloading{false};
    threadGroup units;
    int state;
};
