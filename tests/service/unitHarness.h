#pragma once

#include "mail/mailer.h"
#include "service/defaultMonitorFactory.h"
#include "service/qvUnit.h"
#include "support/threadGroup.h"
#include "tests/fixtures/localZone.h"
#include "tests/fixtures/waitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

// Drives a real unit thread step by step: its directory monitor is scripted by the test, its
// clock is the moment of the current step, and its mail and events are recorded.
class unitHarness {
public:
    struct sentMail {
        std::string recipient, subject, body;
    };
    struct event {
        unsigned id;
        std::list<std::string> strings;
    };

    unitHarness() : origin(utc(2026, 1, 5, 12, 0)), now(origin) {}
    ~unitHarness() {
        group.stopAll();
        handedOver.reset(); // its monitor reports to this harness
    }

    // Starts a unit from the first monitor element of the configuration text; it goes on from the
    // state that the unit before handed over at its stop, when there is one. With real monitors
    // the unit watches its directory through the system and its clock moves on two minutes at
    // every reading, so that every quiet wait is late enough for a probe.
    void start(const std::string& configuration, bool realMonitors = false) {
        wxStringInputStream in(wxString::FromUTF8(configuration.c_str()));
        document.Load(in);
        wxXmlNode* root = document.GetRoot();
        wxXmlNode* monitor = root->GetChildren();
        while (monitor && monitor->GetName() != "monitor") {
            monitor = monitor->GetNext();
        }
        new qvUnit(
            &group, [this] { return static_cast<mailer*>(new recordingMailer(this)); },
            [this](unsigned id, std::list<std::string> strings) {
                std::lock_guard<std::mutex> guard(lock);
                events.push_back({id, strings});
                journal.push_back("event " + std::to_string(id));
                changedState.notify_all();
            },
            xmlElement(monitor), xmlElement(root),
            [this, realMonitors](std::string path) {
                return realMonitors ? defaultMonitorFactoryInstance(path)
                                    : static_cast<dirMonitor*>(new scriptedMonitor(this, path));
            },
            takeHandedOver(),
            [this](std::unique_ptr<unitState> state) {
                std::lock_guard<std::mutex> guard(lock);
                handedOver = std::move(state);
            },
            [this] { return stoppingForReload.load(); },
            [this, realMonitors] {
                std::lock_guard<std::mutex> guard(lock);
                if (realMonitors) {
                    now += wxTimeSpan::Minutes(2);
                }
                return now;
            },
            mailGrace);
    }

    // Stops the unit, as a reload does first; its state waits for the next start.
    void stop() {
        stoppingForReload = true;
        group.stopAll();
    }
    // Stops the unit as the service's stop does.
    void stopService() {
        stoppingForReload = false;
        group.stopAll();
    }
    // Ends the state the stopped unit handed over, as a reload does whose file has no monitor of
    // its identity.
    void endHandedOver() { takeHandedOver().reset(); }
    // A reload: the unit stops, and a unit of the configuration takes its place.
    void reload(const std::string& configuration) {
        stop();
        start(configuration);
    }
    // The state the stopped unit handed over; null when there is none.
    const unitState* handedOverState() {
        std::lock_guard<std::mutex> guard(lock);
        return handedOver.get();
    }

    // Steps queued from now on keep the unit inside its wait until released, so that a test can
    // tell it to stop meanwhile.
    void holdSteps() {
        std::lock_guard<std::mutex> guard(lock);
        stepsHeld = true;
    }
    void releaseSteps() {
        std::lock_guard<std::mutex> guard(lock);
        stepsHeld = false;
        changedState.notify_all();
    }
    // Waits until the unit waits on a held step.
    bool awaitHeldStep() {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30),
                                     [this] { return heldInCheck; });
    }

    // The clock moves on without a step: time passes while no unit runs.
    void timeIs(double minutes) {
        std::lock_guard<std::mutex> guard(lock);
        now = at(minutes);
    }

    // A quiet wait that ends the given number of minutes after the start.
    void idleAt(double minutes) { step(minutes, "", true); }
    // The same, without waiting until the unit has handled it.
    void queueIdleAt(double minutes) {
        std::lock_guard<std::mutex> guard(lock);
        queue(minutes, "", true);
    }
    // An entry appears at that moment.
    void addedAt(double minutes, const std::string& path) { step(minutes, path, false); }
    void queueAddedAt(double minutes, const std::string& path) {
        std::lock_guard<std::mutex> guard(lock);
        queue(minutes, path, false);
    }

    // Waits until the unit has begun to send n mails.
    bool awaitMails(std::size_t n) {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30),
                                     [&] { return mails.size() >= n; });
    }

    // Waits until the journal has the entry at or after the position.
    bool awaitJournal(const std::string& entry, std::size_t from) {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30), [&] {
            return journal.size() > from &&
                   std::find(journal.begin() + from, journal.end(), entry) != journal.end();
        });
    }

    // Waits until n events have been logged.
    bool awaitEvents(std::size_t n) {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30),
                                     [&] { return events.size() >= n; });
    }

    // Waits until the unit's thread has ended on its own.
    bool ended() {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30), [this] {
            return monitorsAlive == 0 && watched;
        }) || (monitorsAlive == 0 && watched);
    }

    wxDateTime at(double minutes) const {
        return origin + wxTimeSpan::Milliseconds(wxLongLong(minutes * 60000));
    }

    std::vector<sentMail> mails;
    std::vector<event> events;
    std::vector<std::string> journal; // events and mails in the order they happened
    std::vector<std::string> watchedPaths;
    bool watchResult = true;
    // Every send lasts until the mailer's abandon check says so, as a transfer to a server that
    // never answers does; the journal then notes "abandoned". The wait's bound only ends a test
    // whose unit never asks. Once the test releases the sends, they are delivered.
    std::atomic<bool> holdSends{false};
    // The same for the sends to this recipient alone.
    std::string heldRecipient;
    void releaseSends() { sendsReleased = true; }
    // How long a notice may go on after a stop; none unless a test gives one.
    std::chrono::steady_clock::duration mailGrace{0};
    threadGroup group;

private:
    struct scriptedStep {
        wxDateTime moment;
        std::string path;
        bool idle;
    };

    class recordingMailer : public mailer {
    public:
        explicit recordingMailer(unitHarness* h) : harness(h) {}
        void setErrorLogger(mailErrorLogger*) override {}
        void setServer(const std::string&, int, const std::string&, const std::string&,
                       const std::string&) override {}
        void setRecipient(const std::string& r) override { recipient = r; }
        void setMessage(const std::string& s, const std::string& b) override {
            subject = s;
            body = b;
        }
        void substitute(const std::map<std::string, std::string>&) override {}
        void setAttachments(const std::list<mailAttachment>&) override {}
        void setAbandonCheck(const abandonFunction& check) override { abandon = check; }
        bool send() override {
            std::unique_lock<std::mutex> guard(harness->lock);
            harness->mails.push_back({recipient, subject, body});
            harness->journal.push_back("mail " + recipient);
            harness->changedState.notify_all();
            if (!harness->holdSends && recipient != harness->heldRecipient) {
                return true;
            }
            guard.unlock();
            const bool ended = waitFor(
                [this] { return (abandon && !abandon().empty()) || harness->sendsReleased; });
            guard.lock();
            if (ended && !harness->sendsReleased) {
                harness->journal.push_back("abandoned " + recipient);
                return false;
            }
            return ended;
        }

    private:
        unitHarness* harness;
        abandonFunction abandon;
        std::string recipient, subject, body;
    };

    class scriptedMonitor : public dirMonitor {
    public:
        scriptedMonitor(unitHarness* h, const std::string& path) : harness(h) {
            std::lock_guard<std::mutex> guard(harness->lock);
            harness->watchedPaths.push_back(path);
            ++harness->monitorsAlive;
        }
        ~scriptedMonitor() override {
            std::lock_guard<std::mutex> guard(harness->lock);
            --harness->monitorsAlive;
            harness->changedState.notify_all();
        }
        bool watch(const std::string&, dirUpdateVisitor* v, int*) override {
            std::lock_guard<std::mutex> guard(harness->lock);
            visitor = v;
            harness->watched = true;
            return harness->watchResult;
        }
        void retarget(dirUpdateVisitor* v) override {
            std::lock_guard<std::mutex> guard(harness->lock);
            visitor = v;
        }
        // Takes the next step the test queued; returns without an event when none comes soon,
        // so that the unit's loop can see a stop.
        void check(int) override {
            std::unique_lock<std::mutex> guard(harness->lock);
            if (!harness->changedState.wait_for(guard, std::chrono::milliseconds(20),
                                                [this] { return !harness->steps.empty(); })) {
                return;
            }
            harness->heldInCheck = harness->stepsHeld;
            harness->changedState.notify_all();
            harness->changedState.wait_for(guard, std::chrono::seconds(30),
                                           [this] { return !harness->stepsHeld; });
            harness->heldInCheck = false;
            scriptedStep s = harness->steps.front();
            harness->steps.pop_front();
            harness->now = s.moment;
            guard.unlock();
            if (s.idle) {
                visitor->idle();
            } else {
                visitor->added(s.path);
            }
            guard.lock();
            ++harness->done;
            harness->changedState.notify_all();
        }

    private:
        unitHarness* harness;
        dirUpdateVisitor* visitor = nullptr;
    };

    void queue(double minutes, const std::string& path, bool idle) {
        steps.push_back({at(minutes), path, idle});
        ++queued;
        changedState.notify_all();
    }

    void step(double minutes, const std::string& path, bool idle) {
        std::unique_lock<std::mutex> guard(lock);
        queue(minutes, path, idle);
        changedState.wait_for(guard, std::chrono::seconds(30), [this] { return done == queued; });
    }

    wxXmlDocument document;
    const wxDateTime origin;
    std::mutex lock;
    std::condition_variable changedState;
    std::deque<scriptedStep> steps;
    wxDateTime now;
    std::atomic<bool> sendsReleased{false};
    std::atomic<bool> stoppingForReload{true};
    int queued = 0, done = 0, monitorsAlive = 0;
    bool watched = false;
    bool stepsHeld = false, heldInCheck = false;
    std::unique_ptr<unitState> handedOver;

    std::unique_ptr<unitState> takeHandedOver() {
        std::lock_guard<std::mutex> guard(lock);
        return std::move(handedOver);
    }
};
