#pragma once

#include "service/dirMonitor.h"
#include "service/faultMonitor.h"
#include "service/mailNotice.h"
#include "service/qvRestriction.h"
#include "service/unitState.h"
#include "support/controllableThread.h"
#include "xmlconfig/xmlElement.h"

#include <boost/function.hpp>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <wx/datetime.h>

class mailer;

// One watched directory: its own thread drives a directory monitor, tracks arriving audio,
// probes writability, checks silence inside the allowed times, and hands what it observes to
// its fault monitors, whose reporters write events and send e-mail. The thread object deletes
// itself when its body has ended.
class qvUnit : public controllableThread, private dirUpdateVisitorNull {
public:
    typedef boost::function<mailer*()> mailerCreatorFunction;
    typedef boost::function<void(unsigned, std::list<std::string>)> logFunction;
    typedef boost::function<dirMonitor*(std::string)> monitorFactoryFunction;
    typedef boost::function<wxDateTime()> clockFunction;
    typedef boost::function<void(std::unique_ptr<unitState>)> handOverFunction;
    // True while the stop that the unit is told is a reload's, after which a unit of the reloaded
    // configuration takes over what this one leaves.
    typedef boost::function<bool()> reloadingFunction;

    // How long a notice under way may go on once the unit is told to stop (a reload or the
    // service's stop): a healthy server answers within milliseconds, and a dead one must not
    // hold the stop for long.
    static constexpr std::chrono::seconds mailGraceAtStop{5};

    // Reads the monitor element (and the root's defaults), joins the group and starts the thread.
    // The unit goes on from the state of the unit it replaces, when there is one (its watch, and
    // what it knew), or else watches from now on; told to stop, it hands its state over. A notice
    // that a reload cuts short goes on with the state, and the unit that takes over sends it. The
    // clock is the system clock and the grace mailGraceAtStop, unless a test supplies its own.
    qvUnit(threadGroup* group, const mailerCreatorFunction& createMailer, const logFunction& log,
           const xmlElement& monitor, const xmlElement& root,
           const monitorFactoryFunction& monitorFactory, std::unique_ptr<unitState> carried,
           const handOverFunction& handOver, const reloadingFunction& reloading,
           const clockFunction& clock = &wxDateTime::UNow,
           std::chrono::steady_clock::duration mailGrace = mailGraceAtStop);
    ~qvUnit() override;

protected:
    ExitCode threadBody() override;

private:
    void added(const std::string& path) override;
    void idle() override;

    // The watch and the state it carried over, or a new watch; null when none can be made.
    std::unique_ptr<dirMonitor> takeOverOrWatch();
    void adopt(const unitState& state);
    void handOverState(std::unique_ptr<dirMonitor> monitor);
    // True once the unit has been told to stop: it then starts no new notice.
    bool stopping() const;

    void audioArrived(const wxDateTime& now);
    void audioReceived(const wxDateTime& now);
    void checkSilence(const wxDateTime& now);
    void resetSilence(const wxDateTime& now);
    bool probeWritable() const;
    void sendMail(const std::string& subject, const std::string& body);
    // Sends the notices that the unit before could not, before the first observation.
    void sendUnsentNotices();
    void deliver(mailNotice notice);
    void giveUp(mailNotice notice);
    // Why the mail under way is given up; empty while it may go on.
    std::string mailAbandoned() const;
    // Whether the stop the unit was told is a reload's, whose units take over what it leaves.
    bool stopIsReload() const;
    // The grace, as the event log names it.
    std::string graceText() const;
    void logReport(unsigned event, bool repeat, const wxTimeSpan& duration,
                   const std::string& directory);
    void mailSilence(bool repeat, const wxTimeSpan& duration);
    void mailNotWritable(bool repeat, const wxTimeSpan& duration);

    std::string dir;
    bool enableMonitoring;
    bool checkWritable;
    bool checkSilenceEnabled;
    bool errorEmail;
    int silenceInterval;
    int probeInterval;
    std::list<std::string> recipients;
    std::string sysid;
    std::list<qvRestriction*> restrictions;
    mailerCreatorFunction createMailer;
    logFunction log;
    monitorFactoryFunction monitorFactory;
    std::unique_ptr<unitState> carried;
    handOverFunction handOver;
    reloadingFunction reloading;
    clockFunction clock;
    const std::chrono::steady_clock::duration mailGrace;
    faultMonitor silenceMonitor;
    faultMonitor writabilityMonitor;
    wxDateTime lastAudio;
    wxDateTime lastCheck;
    // Seen while stopping, for the unit that takes over to report; invalid when none.
    wxDateTime audioWhileStopping;
    // Notices to send before the first observation, or cut short by the reload and handed over.
    std::list<mailNotice> unsentNotices;
};
