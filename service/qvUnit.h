#pragma once

#include "service/dirMonitor.h"
#include "service/faultMonitor.h"
#include "service/qvRestriction.h"
#include "support/controllableThread.h"
#include "xmlconfig/xmlElement.h"

#include <boost/function.hpp>
#include <chrono>
#include <list>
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

    // How long a notice under way may go on once the unit is told to stop (a reload or the
    // service's stop): a healthy server answers within milliseconds, and a dead one must not
    // hold the stop for long.
    static constexpr std::chrono::seconds mailGraceAtStop{5};

    // Reads the monitor element (and the root's defaults), joins the group and starts the thread.
    // The clock is the system clock and the grace mailGraceAtStop, unless a test supplies its own.
    qvUnit(threadGroup* group, const mailerCreatorFunction& createMailer, const logFunction& log,
           const xmlElement& monitor, const xmlElement& root,
           const monitorFactoryFunction& monitorFactory,
           const clockFunction& clock = &wxDateTime::UNow,
           std::chrono::steady_clock::duration mailGrace = mailGraceAtStop);
    ~qvUnit() override;

protected:
    ExitCode threadBody() override;

private:
    void added(const std::string& path) override;
    void idle() override;

    void audioReceived(const wxDateTime& now);
    void checkSilence(const wxDateTime& now);
    void resetSilence(const wxDateTime& now);
    bool probeWritable() const;
    void sendMail(const std::string& subject, const std::string& body);
    bool mailAbandoned() const;
    void logReport(unsigned event, bool repeat, const wxTimeSpan& duration,
                   const std::string& directory);
    void mailSilence(bool repeat, const wxTimeSpan& duration);
    void mailNotWritable(bool repeat, const wxTimeSpan& duration);

    std::string dir;
    bool enableMonitoring;
    bool checkWritable;
    bool checkSilenceEnabled;
    int silenceInterval;
    int probeInterval;
    std::list<std::string> recipients;
    std::string sysid;
    std::list<qvRestriction*> restrictions;
    mailerCreatorFunction createMailer;
    logFunction log;
    monitorFactoryFunction monitorFactory;
    clockFunction clock;
    const std::chrono::steady_clock::duration mailGrace;
    faultMonitor silenceMonitor;
    faultMonitor writabilityMonitor;
    wxDateTime lastAudio;
    wxDateTime lastCheck;
};
