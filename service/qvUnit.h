#pragma once

#include "service/dirMonitor.h"
#include "service/faultMonitor.h"
#include "service/qvRestriction.h"
#include "support/controllableThread.h"
#include "xmlconfig/xmlElement.h"

#include <boost/function.hpp>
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

    // Reads the monitor element (and the root's defaults), joins the group and starts the thread.
    // The clock is the system clock unless a test supplies its own.
    qvUnit(threadGroup* group, const mailerCreatorFunction& createMailer, const logFunction& log,
           const xmlElement& monitor, const xmlElement& root,
           const monitorFactoryFunction& monitorFactory,
           const clockFunction& clock = &wxDateTime::UNow);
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
    faultMonitor silenceMonitor;
    faultMonitor writabilityMonitor;
    wxDateTime lastAudio;
    wxDateTime lastCheck;
};
