#include "service/qvService.h"

#include "platform/freeHeap.h"
#include "service/configdir/configurationDirectory.h"
#include "service/createService.h"
#include "service/defaultMonitorFactory.h"
#include "service/keyFileWarnings.h"
#include "service/mailerCreator.h"
#include "service/qvUnit.h"
#include "service/serviceMessages.h"
#include "support/modulePath.h"
#include "support/passwordTransform.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"

#include <boost/make_shared.hpp>
#include <boost/ref.hpp>
#include <stdexcept>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

const int stateStopped = 0;
const int statePaused = 1;
const int stateRunning = 2;

} // namespace

qvService::mailLogForwarder::mailLogForwarder(const boost::function<void(std::string)>& l)
    : logError(l) {}

void qvService::mailLogForwarder::log(const std::string& message) {
    logError(message);
}

qvService::qvService(const serviceCallbacks& callbacks)
    : serviceCallbacks(callbacks), forwarder(callbacks.logError), state(stateStopped) {
    // The toolkit's debug and trace messages go nowhere in the service, but while their level is
    // on, each thread the toolkit starts checks the arguments of its trace messages against their
    // formats, on a parser of several KiB: with thousands of units, a stack page more each.
    wxLog::SetLogLevel(wxLOG_Info);
    warnAboutProgramKeyFile(log);
    wxFileName schemaPath(wxFileName(toWide(modulePath())).GetPath(wxPATH_GET_VOLUME),
                          schemaFileName);
    configuration.transform = passwordTransformer;
    loadXmlFile(configuration.schema, schemaPath.GetFullPath());
    fileLoadResult loaded = loadConfiguration();
    if (configuration.config.GetRoot() == nullptr) {
        logError("Configuration file not usable");
        logWhyNotLoaded(loaded);
        throw std::runtime_error("Configuration file not usable");
    }
    // Running from the document just read: the same file, parsed once, with its onload pass run
    // once.
    startUnits({});
    state = stateRunning;
}

qvService::~qvService() {
    // Units report to the forwarder: stop them before anything else goes. The states a failed
    // reload kept end with the store.
    units.stopAll();
}

fileLoadResult qvService::loadConfiguration() {
    fileLoadResult loaded = loadXmlFile(configuration.config, configurationFilePath());
    configuration.applyOnLoad();
    return loaded;
}

void qvService::logWhyNotLoaded(const fileLoadResult& loaded) {
    log(serviceMessage::configurationNotLoaded, {toNarrow(configurationFilePath()), loaded.reason});
}

void qvService::start() {
    startFrom({});
}

void qvService::startFrom(std::vector<heldState> handed) {
    fileLoadResult loaded = loadConfiguration();
    if (configuration.config.GetRoot() == nullptr) {
        logError("Configuration file missing");
        logWhyNotLoaded(loaded);
        states.keep(std::move(handed));
        return;
    }
    startUnits(std::move(handed));
}

void qvService::startUnits(std::vector<heldState> handed) {
    wxXmlNode* root = configuration.config.GetRoot();
    if (xmlElement(root).name() != "qv-config") {
        logError("Configuration file format error");
        states.keep(std::move(handed));
        return;
    }
    std::vector<wxXmlNode*> monitors;
    std::vector<monitorIdentity> identities;
    for (wxXmlNode* child = root->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (isElementNamed(child, "monitor")) {
            monitors.push_back(child);
            identities.push_back(identifyMonitor(child));
        }
    }
    // A monitor goes on from what the stopped unit of the same monitor knew, whatever settings
    // changed, so that an edit neither drops an open alarm nor restarts the silence interval.
    std::vector<std::unique_ptr<unitState>> assigned =
        states.assign(std::move(handed), std::move(identities));
    for (std::size_t place = 0; place < monitors.size(); ++place) {
        startUnit(monitors[place], root, static_cast<int>(place), std::move(assigned[place]));
    }
}

void qvService::startUnit(wxXmlNode* monitor, wxXmlNode* root, int place,
                          std::unique_ptr<unitState> state) {
    boost::function<mailer*()> mailers = mailerCreator(&forwarder, xmlElement(root));
    boost::function<dirMonitor*(std::string)> monitors = boost::ref(defaultMonitorFactoryInstance);
    qvUnit::handOverFunction handOver = [this, place](std::unique_ptr<unitState> ending) {
        states.handOver(place, std::move(ending));
    };
    qvUnit::reloadingFunction reloadingNow = [this] { return reloading.load(); };
    try {
        // The unit joins the group and deletes itself when its thread ends.
        new qvUnit(&units, mailers, log, xmlElement(monitor), xmlElement(root), monitors,
                   std::move(state), handOver, reloadingNow);
    } catch (const std::runtime_error&) {
        logError("Monitoring of " + xmlAttribute(monitor, "dir").asString() +
                 " could not be started: the system refused a new thread");
    }
}

void qvService::setState(int requested) {
    if (state != requested) {
        if (state == stateStopped && requested == statePaused) {
            start();
            units.pauseAll();
        } else if (state == stateStopped && requested == stateRunning) {
            start();
        } else if (state == statePaused && requested == stateStopped) {
            units.resumeAll();
            units.stopAll();
            states.endAll();
        } else if (state == statePaused && requested == stateRunning) {
            units.resumeAll();
        } else if (state == stateRunning && requested == stateStopped) {
            units.stopAll();
            states.endAll();
        } else if (state == stateRunning && requested == statePaused) {
            units.pauseAll();
        }
    }
    state = requested;
}

bool qvService::reload() {
    warnAboutProgramKeyFile(log);
    // The stopped units hand over what they know, their watches still running, to the units of
    // the reloaded file. A file that cannot be loaded starts none: the states wait, watching, for
    // a reload that can, whose units then report what arrived, and the silence, meanwhile.
    startFrom(states.collectWhile([this] {
        reloading = true;
        units.stopAll();
        reloading = false;
    }));
    // What the old units and configuration held and the new ones do not need, after a reload of
    // a smaller file for one, goes back to the system instead of staying with the service.
    releaseFreeHeap();
    return true;
}

boost::shared_ptr<service> createService(serviceCallbacks callbacks) {
    return boost::make_shared<qvService>(callbacks);
}
