#include "service/qvUnit.h"

#include "mail/mailer.h"
#include "mail/recipientList.h"
#include "platform/debugOutput.h"
#include "service/audioFile.h"
#include "service/noticeTexts.h"
#include "service/qvDayRestriction.h"
#include "service/qvTimeRestriction.h"
#include "service/serviceMessages.h"

#include <boost/bind/bind.hpp>
#include <memory>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

using namespace boost::placeholders;

namespace {

const unsigned eventSilence = 0xC0000065;
const unsigned eventNotWritable = 0xC0000066;
const unsigned eventAudioReceived = 301;
const unsigned eventWritableAgain = 302;

const int checkTimeoutMs = 1000;

// A unit's deepest work, a notice mail over TLS, takes about 20 KiB of stack, and the walks
// over a watched tree keep their own lists. A mebibyte leaves ample room, and stays below the
// size at which the system may back a stack with a huge page; thousands of units then also need
// far fewer page tables, and start faster, than with the default of several mebibytes.
const unsigned int unitStackSize = 1024 * 1024;

void noNotice() {}

bool longerThan(const wxTimeSpan& elapsed, int minutes) {
    return elapsed.Abs().GetMilliseconds() > wxTimeSpan::Minutes(minutes).Abs().GetMilliseconds();
}

// For a notice that a reload gave up and that no unit of the reloaded configuration took over (the
// monitor removed, or its e-mail switched off): its state ends, and with it the notice.
void reportNotTakenOver(const qvUnit::logFunction& log, const std::string& dir,
                        const mailNotice& notice) {
    log(serviceMessage::error, {notSentText(notice, "a reload gave it up, and no monitor of " +
                                                        dir + " that sends e-mail took it over")});
}

} // namespace

qvUnit::qvUnit(threadGroup* group, const mailerCreatorFunction& mailers, const logFunction& logger,
               const xmlElement& monitor, const xmlElement& root,
               const monitorFactoryFunction& monitors, std::unique_ptr<unitState> state,
               const handOverFunction& handover, const reloadingFunction& reload,
               const clockFunction& clk, std::chrono::steady_clock::duration grace)
    : controllableThread(group), createMailer(mailers), log(logger), monitorFactory(monitors),
      carried(std::move(state)), handOver(handover), reloading(reload), clock(clk),
      mailGrace(grace) {
    wxXmlNode* m = monitor.node;
    bool okReports = xmlAttribute(m, "ok_reports").asBool();
    dir = xmlAttribute(m, "dir").asString();
    enableMonitoring = xmlAttribute(m, "enable_monitoring").asBool();
    checkWritable = xmlAttribute(m, "check_writable").asBool();
    checkSilenceEnabled = xmlAttribute(m, "check_silence").asBool();
    silenceInterval = xmlAttribute(m, "silence_interval").asInt();
    probeInterval = silenceInterval / 5 + 1;

    recipients = splitRecipients(
        xmlAttribute(m, "email", root.attribute("recipient").asString()).asString());
    sysid = xmlAttribute(m, "sysid", root.attribute("sysid").asString()).asString();

    for (wxXmlNode* child = m->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        std::string name = xmlElement(child).name();
        if (name == "time-restriction") {
            restrictions.push_back(new qvTimeRestriction(xmlAttribute(child, "from_hour").asInt(),
                                                         xmlAttribute(child, "from_minute").asInt(),
                                                         xmlAttribute(child, "to_hour").asInt(),
                                                         xmlAttribute(child, "to_minute").asInt()));
        } else if (name == "weekday-restriction") {
            static const char* const days[] = {"sunday",   "monday", "tuesday", "wednesday",
                                               "thursday", "friday", "saturday"};
            std::vector<bool> allowed;
            for (const char* day : days) {
                allowed.push_back(xmlAttribute(child, day).asBool());
            }
            restrictions.push_back(new qvDayRestriction(allowed));
        }
    }

    bool errorLog = xmlAttribute(m, "error_log").asBool();
    errorEmail = xmlAttribute(m, "error_email").asBool();
    int logPeriod =
        xmlAttribute(m, "log_periodically").asBool() ? xmlAttribute(m, "log_period").asInt() : 0;
    int emailPeriod = xmlAttribute(m, "email_periodically").asBool()
                          ? xmlAttribute(m, "email_period").asInt()
                          : 0;

    faultReporter::okNotice none = &noNotice;
    silenceMonitor.add(new faultReporter(
        errorLog, logPeriod, boost::bind(&qvUnit::logReport, this, eventSilence, _1, _2, dir),
        okReports ? faultReporter::okNotice(boost::bind(
                        &qvUnit::logReport, this, eventAudioReceived, false, wxTimeSpan(), dir))
                  : none));
    silenceMonitor.add(new faultReporter(
        errorEmail, emailPeriod, boost::bind(&qvUnit::mailSilence, this, _1, _2),
        okReports ? faultReporter::okNotice(boost::bind(
                        &qvUnit::sendMail, this, "[notice] Audio has been received in " + dir + ".",
                        "Audio has been received in " + dir + "."))
                  : none));
    writabilityMonitor.add(new faultReporter(
        errorLog, 0, boost::bind(&qvUnit::logReport, this, eventNotWritable, _1, _2, dir),
        okReports ? faultReporter::okNotice(boost::bind(
                        &qvUnit::logReport, this, eventWritableAgain, false, wxTimeSpan(), dir))
                  : none));
    writabilityMonitor.add(new faultReporter(
        errorEmail, 0, boost::bind(&qvUnit::mailNotWritable, this, _1, _2),
        okReports
            ? faultReporter::okNotice(boost::bind(
                  &qvUnit::sendMail, this, "[notice] The directory " + dir + " is writable again.",
                  "The directory " + dir + " is writable again."))
            : none));

    start(unitStackSize);
}

qvUnit::~qvUnit() {
    for (qvRestriction* restriction : restrictions) {
        delete restriction;
    }
}

wxThread::ExitCode qvUnit::threadBody() {
    if (!enableMonitoring) {
        carried.reset(); // what the unit before knew, and its watch, end here
        return 0;
    }
    std::unique_ptr<dirMonitor> monitor = takeOverOrWatch();
    if (!monitor) {
        return 0;
    }
    sendUnsentNotices();
    while (!checkControl()) {
        monitor->check(checkTimeoutMs);
    }
    handOverState(std::move(monitor));
    return 0;
}

std::unique_ptr<dirMonitor> qvUnit::takeOverOrWatch() {
    std::unique_ptr<unitState> state = std::move(carried);
    if (state && state->monitor) {
        std::unique_ptr<dirMonitor> monitor = std::move(state->monitor);
        monitor->retarget(this);
        adopt(*state);
        // Without e-mail they end with the state, which says so.
        if (errorEmail) {
            unsentNotices.swap(state->unsentNotices);
        }
        return monitor;
    }
    std::unique_ptr<dirMonitor> monitor(monitorFactory(dir));
    bool watching = monitor && monitor->watch(dir, this, nullptr);
    lastAudio = clock();
    lastCheck = lastAudio;
    if (!watching) {
        monitor.reset();
    }
    return monitor;
}

// The settings may have changed with the reload; they apply from now on, to what the unit before
// knew. Silence that the unit before did not count is counted from now, and a fault of a kind no
// longer checked ends without a notice, as one outside the allowed times does.
void qvUnit::adopt(const unitState& state) {
    lastCheck = state.lastCheck;
    if (checkSilenceEnabled && state.lastAudio.IsValid()) {
        lastAudio = state.lastAudio;
        silenceMonitor.restore(state.silence);
    } else {
        lastAudio = clock();
    }
    if (checkWritable) {
        writabilityMonitor.restore(state.writability);
    }
    if (checkSilenceEnabled && state.audioWhileStopping.IsValid()) {
        audioArrived(state.audioWhileStopping);
    }
}

void qvUnit::handOverState(std::unique_ptr<dirMonitor> monitor) {
    if (!handOver) {
        return;
    }
    std::unique_ptr<unitState> state(new unitState);
    state->lastAudio = checkSilenceEnabled ? lastAudio : wxDateTime();
    state->lastCheck = lastCheck;
    state->audioWhileStopping = audioWhileStopping;
    state->silence = silenceMonitor.saved();
    state->writability = writabilityMonitor.saved();
    state->unsentNotices.swap(unsentNotices);
    state->reportNotSent = boost::bind(&reportNotTakenOver, log, dir, _1);
    state->monitor = std::move(monitor);
    handOver(std::move(state));
}

// Asked before each observation: a notice under way when the stop came may finish within the
// grace, but no other begins. The unit that takes over makes the observation instead.
bool qvUnit::stopping() const {
    return stopRequestedFor(std::chrono::steady_clock::duration::zero());
}

void qvUnit::added(const std::string& path) {
    if (!checkSilenceEnabled) {
        return;
    }
    wxDateTime now = clock();
    if (isAudioFile(path)) {
        audioArrived(now);
    }
}

void qvUnit::idle() {
    outputDebugString("idle");
    if (stopping()) {
        return;
    }
    wxDateTime now = clock();
    bool allowed = true;
    for (auto it = restrictions.begin(); allowed && it != restrictions.end(); ++it) {
        allowed = (*it)->isAllowed(now);
    }
    if (checkWritable && longerThan(now - lastCheck, probeInterval) && !stopping()) {
        bool ok = probeWritable();
        if (stopping()) {
            return; // the probe took a while: the unit that takes over probes again
        }
        writabilityMonitor.update(&lastCheck, now, ok);
        lastCheck = now;
    }
    if (checkSilenceEnabled && !stopping()) {
        if (allowed) {
            checkSilence(now);
        } else {
            resetSilence(now);
        }
    }
}

// Audio seen once the unit was told to stop is kept for the unit that takes over.
void qvUnit::audioArrived(const wxDateTime& now) {
    if (stopping()) {
        audioWhileStopping = now;
        return;
    }
    audioReceived(now);
}

void qvUnit::audioReceived(const wxDateTime& now) {
    outputDebugString("act");
    silenceMonitor.update(&lastAudio, now, true);
    lastAudio = now;
    lastCheck = now;
}

void qvUnit::checkSilence(const wxDateTime& now) {
    if (longerThan(now - lastAudio, silenceInterval)) {
        silenceMonitor.update(&lastAudio, now, false);
    }
}

void qvUnit::resetSilence(const wxDateTime& now) {
    silenceMonitor.reset();
    lastAudio = now;
    lastCheck = now;
}

// Writes one line feed into a new, uniquely named file in the directory and removes it again.
bool qvUnit::probeWritable() const {
    wxLogNull quiet; // a failure is an observation here, not an error to print
    wxFile file;
    wxString name =
        wxFileName::CreateTempFileName(toWide(dir) + wxFileName::GetPathSeparator(), &file);
    if (name.empty()) {
        return false;
    }
    bool written = file.Write("\n", 1) == 1;
    bool closed = file.Close();
    wxRemoveFile(name);
    return written && closed;
}

void qvUnit::sendMail(const std::string& subject, const std::string& body) {
    deliver(mailNotice{sysid + ": " + subject, body, recipients});
}

// The unit before counted them as sent.
void qvUnit::sendUnsentNotices() {
    std::list<mailNotice> due;
    due.swap(unsentNotices);
    for (mailNotice& notice : due) {
        deliver(std::move(notice));
    }
}

// A stop or reload waits for this thread. The notice under way, to every recipient, still goes
// out within the grace: the alarm is not lost to an administrator's reload. Past the grace, the
// mail under way is abandoned and no further recipient is tried.
void qvUnit::deliver(mailNotice notice) {
    for (; !notice.recipients.empty(); notice.recipients.pop_front()) {
        if (!mailAbandoned().empty()) {
            giveUp(std::move(notice));
            return;
        }
        std::unique_ptr<mailer> m(createMailer());
        if (!m) {
            continue;
        }
        m->setMessage(notice.subject, notice.body);
        m->setRecipient(notice.recipients.front());
        m->setAbandonCheck(boost::bind(&qvUnit::mailAbandoned, this));
        // A failed delivery is reported by the mailer; an abandoned one is given up here.
        if (!m->send() && !mailAbandoned().empty()) {
            giveUp(std::move(notice));
            return;
        }
    }
}

// What a reload cuts short goes, with the recipients not reached (the one under way first), to
// the unit that takes over, since the reporters counted it as sent. What the service's stop cuts
// short is lost, and the event log says to whom.
void qvUnit::giveUp(mailNotice notice) {
    if (stopIsReload()) {
        unsentNotices.push_back(std::move(notice));
        return;
    }
    log(serviceMessage::error,
        {notSentText(notice, "the service's stop gave it up after its grace of " + graceText())});
}

std::string qvUnit::mailAbandoned() const {
    if (!stopRequestedFor(mailGrace)) {
        return "";
    }
    if (stopIsReload()) {
        return "the reload gave the transfer up after its grace of " + graceText() +
               ", and hands the e-mail on to the reloaded configuration";
    }
    return "the service's stop gave the transfer up after its grace of " + graceText();
}

bool qvUnit::stopIsReload() const {
    return reloading && reloading();
}

std::string qvUnit::graceText() const {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(mailGrace).count()) +
           " seconds";
}

void qvUnit::logReport(unsigned event, bool, const wxTimeSpan& duration,
                       const std::string& directory) {
    log(event, std::list<std::string>{directory, formatDuration(duration)});
}

void qvUnit::mailSilence(bool repeat, const wxTimeSpan& duration) {
    std::string subject = "No audio is being received in " + dir;
    if (repeat) {
        subject += " (still)";
    }
    if (!writabilityMonitor.isOk()) {
        subject += " (not writable!)";
    }
    subject += ".";
    std::string body = "The directory " + dir + " hasn't been active (no audio received) for " +
                       formatDuration(duration) + " (since " + formatTimestamp(lastAudio) + ").";
    sendMail(subject, body);
}

void qvUnit::mailNotWritable(bool, const wxTimeSpan&) {
    std::string text = "The directory " + dir + " is not writable.";
    sendMail("[error] " + text, text);
}
