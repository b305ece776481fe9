#pragma once

#include "mail/mailer.h"
#include "service/defaultMonitorFactory.h"
#include "service/monitorIdentity.h"
#include "service/qvUnit.h"
#include "service/unitStates.h"
#include "support/threadGroup.h"
#include "tests/fixtures/localZone.h"
#include "tests/fixtures/waitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

// Drives real unit threads step by step: their directory monitors are scripted by the test, their
// clock is the moment of the current step, and their mail and events are recorded. Every step
// reaches every watch, as a file reaches every monitor of its directory.
class unitHarness {
public:
    struct sentMail {
        std::string recipient, subject, body;
    };
    struct event {
        unsigned id;
        std::list<std::string> strings;
    };

    unitHarness()
        : origin(utc(2026, 1, 5, 12, 0)), now(origin), states([this] {
              std::lock_guard<std::mutex> guard(lock);
              return now;
          }) {}
    ~unitHarness() {
        group.stopAll();
        // Their monitors report to this harness.
        handed.clear();
        states.endAll();
    }

    // Starts a unit for every monitor element of the configuration text; each goes on from the
    // state that the unit of its monitor handed over at its stop, when there is one. With real
    // monitors the units watch their directories through the system and the clock moves on two
    // minutes at every reading, so that every quiet wait is late enough for a probe.
    void start(const std::string& configuration, bool realMonitors = false) {
        wxStringInputStream in(wxString::FromUTF8(configuration.c_str()));
        document.Load(in);
        wxXmlNode* root = document.GetRoot();
        std::vector<wxXmlNode*> monitors;
        std::vector<monitorIdentity> identities;
        for (wxXmlNode* m = root->GetChildren(); m != nullptr; m = m->GetNext()) {
            if (m->GetName() == "monitor") {
                monitors.push_back(m);
                identities.push_back(identifyMonitor(m));
            }
        }
        std::vector<std::unique_ptr<unitState>> assigned =
            states.assign(std::move(handed), std::move(identities));
        handed.clear();
        int fresh = 0; // units that make a new watch on their thread
        for (std::size_t place = 0; place < monitors.size(); ++place) {
            fresh +=
                !assigned[place] && xmlAttribute(monitors[place], "enable_monitoring").asBool();
        }
        int madeBefore = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            madeBefore = monitorsMade;
        }
        for (std::size_t place = 0; place < monitors.size(); ++place) {
            startUnit(monitors[place], root, static_cast<int>(place), std::move(assigned[place]),
                      realMonitors);
        }
        // Steps queued from now on reach every watch of the new units.
        std::unique_lock<std::mutex> guard(lock);
        changedState.wait_for(guard, std::chrono::seconds(30),
                              [&] { return realMonitors || monitorsMade >= madeBefore + fresh; });
    }

    // Stops the units, as a reload does first; their states wait for the next start.
    void stop() {
        stoppingForReload = true;
        handed = states.collectWhile([this] { group.stopAll(); });
    }
    // Stops the units as the service's stop does: nothing collects their states.
    void stopService() {
        stoppingForReload = false;
        group.stopAll();
    }
    // Ends the states the stopped units handed over, as a reload does whose file has no monitor
    // they belong to.
    void endHandedOver() { handed.clear(); }
    // A reload: the units stop, and the units of the configuration take their places.
    void reload(const std::string& configuration) {
        stop();
        start(configuration);
    }
    // A reload whose file cannot be loaded: the units stop, and their states wait for a reload
    // that can (reload), their watches looked after meanwhile.
    void failedReload() {
        stop();
        states.keep(std::move(handed));
        handed.clear();
    }
    // The state the first stopped unit handed over; null when there is none.
    const unitState* handedOverState() {
        return handed.empty() ? nullptr : handed.front().state.get();
    }

    // The next reading of the clock runs this first, on the unit's thread.
    void atNextReading(const std::function<void()>& action) {
        std::lock_guard<std::mutex> guard(lock);
        beforeReading = action;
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

    // Waits until n events have been logged.
    bool awaitEvents(std::size_t n) {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30),
                                     [&] { return events.size() >= n; });
    }

    // Waits until the journal has the entry at or after the position.
    bool awaitJournal(const std::string& entry, std::size_t from) {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30), [&] {
            return journal.size() > from &&
                   std::find(journal.begin() + from, journal.end(), entry) != journal.end();
        });
    }

    // Waits until the unit's thread has ended on its own.
    bool ended() {
        std::unique_lock<std::mutex> guard(lock);
        return changedState.wait_for(guard, std::chrono::seconds(30), [this] {
            return live.empty() && watched;
        }) || (live.empty() && watched);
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
            harness->live.insert(this);
            ++harness->monitorsMade;
            harness->changedState.notify_all();
        }
        ~scriptedMonitor() override {
            std::lock_guard<std::mutex> guard(harness->lock);
            harness->live.erase(this);
            harness->queued -= static_cast<int>(steps.size()); // never taken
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
                                                [this] { return !steps.empty(); })) {
                return;
            }
            harness->heldInCheck = harness->stepsHeld;
            harness->changedState.notify_all();
            harness->changedState.wait_for(guard, std::chrono::seconds(30),
                                           [this] { return !harness->stepsHeld; });
            harness->heldInCheck = false;
            scriptedStep s = steps.front();
            steps.pop_front();
            // A step that nobody took when it came is seen when it is taken.
            harness->now = std::max(harness->now, s.moment);
            dirUpdateVisitor* target = visitor;
            guard.unlock();
            if (s.idle) {
                target->idle();
            } else {
                target->added(s.path);
            }
            guard.lock();
            ++harness->done;
            harness->changedState.notify_all();
        }

        std::deque<scriptedStep> steps;

    private:
        unitHarness* harness;
        dirUpdateVisitor* visitor = nullptr;
    };

    void startUnit(wxXmlNode* monitor, wxXmlNode* root, int place, std::unique_ptr<unitState> state,
                   bool realMonitors) {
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
            std::move(state),
            [this, place](std::unique_ptr<unitState> ending) {
                states.handOver(place, std::move(ending));
            },
            [this] { return stoppingForReload.load(); },
            [this, realMonitors] {
                std::unique_lock<std::mutex> guard(lock);
                if (beforeReading) {
                    std::function<void()> action = std::move(beforeReading);
                    beforeReading = nullptr;
                    guard.unlock();
                    action();
                    guard.lock();
                }
                if (realMonitors) {
                    now += wxTimeSpan::Minutes(2);
                }
                return now;
            },
            mailGrace);
    }

    void queue(double minutes, const std::string& path, bool idle) {
        for (scriptedMonitor* monitor : live) {
            monitor->steps.push_back({at(minutes), path, idle});
            ++queued;
        }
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
    std::set<scriptedMonitor*> live;
    wxDateTime now;
    std::function<void()> beforeReading;
    std::atomic<bool> sendsReleased{false};
    std::atomic<bool> stoppingForReload{true};
    int queued = 0, done = 0, monitorsMade = 0;
    bool watched = false;
    bool stepsHeld = false, heldInCheck = false;
    unitStates states;
    std::vector<heldState> handed;
};
