#include "tests/fixtures/awaiting.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/threadsRefused.h"
#include "tests/fixtures/waitFor.h"
#include "unitHarness.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const unsigned silenceEvent = 0xC0000065, notWritableEvent = 0xC0000066, audioEvent = 301,
               writableEvent = 302;

// A configuration with one monitor whose attributes (and children) are given.
std::string
config(const std::string& monitorAttributes, const std::string& children = "",
       const std::string& rootAttributes = "recipient='ops@example.org' sysid='Studio 1'") {
    return "<qv-config " + rootAttributes + "><monitor enable_monitoring='true' " +
           monitorAttributes + ">" + children + "</monitor></qv-config>";
}

std::vector<unsigned> ids(const std::vector<unitHarness::event>& events) {
    std::vector<unsigned> result;
    for (const auto& e : events) {
        result.push_back(e.id);
    }
    return result;
}

} // namespace

TEST(qvUnit, onlyANewEntryWithTheExactExtensionAuIsAudio) {
    struct entryCase {
        const char* path;
        bool audio;
    };
    const entryCase cases[] = {
        {"take1.au", true},         {"2026/01/05/take1.au", true}, {"take1.AU", false},
        {"take1.au.part", false},   {"take1.aux", false},          {"au", false},
        {"folder.au/take1", false}, {"new-folder.au", true},       {".au", true},
    };
    for (const entryCase& c : cases) {
        unitHarness unit;
        unit.start(config("dir='/rec' check_silence='true' silence_interval='10' error_log='true' "
                          "ok_reports='true'"));
        unit.idleAt(11);
        unit.addedAt(12, c.path);
        std::vector<unsigned> expected = {silenceEvent};
        if (c.audio) {
            expected.push_back(audioEvent);
        }
        EXPECT_EQ(ids(unit.events), expected) << c.path;
    }
}

TEST(qvUnit, silenceNoticesCarryEveryTextExactly) {
    localZone zone("Europe/Berlin");
    unitHarness unit;
    unit.start(
        config("dir='/rec/100% live' check_silence='true' silence_interval='60' error_log='true' "
               "error_email='true' email_periodically='true' email_period='30' ok_reports='true' "
               "email='a@example.org; b@example.org;'"));
    unit.addedAt(1, "first.au"); // silence counts from 12:01 UTC, 13:01 in Berlin
    unit.idleAt(60);
    unit.idleAt(76); // 75 minutes of silence
    unit.idleAt(106);
    unit.idleAt(106.5); // a repeat comes only more than 30 minutes after the last one
    unit.addedAt(107, "x.au");

    ASSERT_EQ(ids(unit.events), (std::vector<unsigned>{silenceEvent, audioEvent}));
    EXPECT_EQ(unit.events[0].strings,
              (std::list<std::string>{"/rec/100% live", "01 hours 15 minutes"}));
    EXPECT_EQ(unit.events[1].strings,
              (std::list<std::string>{"/rec/100% live", "00 hours 00 minutes"}));

    ASSERT_EQ(unit.mails.size(), 6u);
    EXPECT_EQ(unit.mails[0].recipient, "a@example.org");
    EXPECT_EQ(unit.mails[1].recipient, " b@example.org");
    EXPECT_EQ(unit.mails[0].subject, "Studio 1: No audio is being received in /rec/100% live.");
    EXPECT_EQ(unit.mails[0].body,
              "The directory /rec/100% live hasn't been active (no audio received) for "
              "01 hours 15 minutes (since 13:01 +0100 Mon, 05 Jan 2026).");
    EXPECT_EQ(unit.mails[2].subject,
              "Studio 1: No audio is being received in /rec/100% live (still).");
    EXPECT_EQ(unit.mails[2].body,
              "The directory /rec/100% live hasn't been active (no audio received) for "
              "01 hours 45 minutes (since 13:01 +0100 Mon, 05 Jan 2026).");
    EXPECT_EQ(unit.mails[4].subject,
              "Studio 1: [notice] Audio has been received in /rec/100% live.");
    EXPECT_EQ(unit.mails[4].body, "Audio has been received in /rec/100% live.");

    // For each observation the event is queued before the mails go out.
    EXPECT_EQ(unit.journal, (std::vector<std::string>{
                                "event 3221225573", "mail a@example.org", "mail  b@example.org",
                                "mail a@example.org", "mail  b@example.org", "event 301",
                                "mail a@example.org", "mail  b@example.org"}));
}

TEST(qvUnit, writabilityIsProbedWithARealFileThatIsAlwaysRemoved) {
    scratchFolder scratch;
    unitHarness unit;
    unit.start(config("dir='" + scratch.path() +
                          "' check_writable='true' silence_interval='10' error_log='true' "
                          "error_email='true' ok_reports='true'",
                      "", "recipient='ops@example.org'"));
    unit.idleAt(3); // the probe period is 10 / 5 + 1 = 3 minutes, and it must be exceeded
    unit.idleAt(3.5);
    EXPECT_TRUE(unit.events.empty());
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "the probe file is removed";

    fs::remove_all(scratch.path());
    std::ofstream(scratch.path()) << "a file where the directory was";
    unit.idleAt(7);
    unit.idleAt(11);
    fs::remove(scratch.path());
    fs::create_directories(scratch.path());
    unit.idleAt(14.5);

    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{notWritableEvent, writableEvent}))
        << "reported once";
    ASSERT_EQ(unit.mails.size(), 2u);
    EXPECT_EQ(unit.mails[0].subject,
              ": [error] The directory " + scratch.path() + " is not writable.");
    EXPECT_EQ(unit.mails[0].body, "The directory " + scratch.path() + " is not writable.");
    EXPECT_EQ(unit.mails[1].subject,
              ": [notice] The directory " + scratch.path() + " is writable again.");
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(qvUnit, probeWaitsForTheLaterOfLastProbeAndLastAudio) {
    unitHarness unit;
    unit.start(config(
        "dir='/nonexistent/qv' check_writable='true' check_silence='true' silence_interval='10' "
        "error_log='true'"));
    unit.addedAt(2, "a.au");
    unit.idleAt(4.9);
    EXPECT_TRUE(unit.events.empty());
    unit.idleAt(5.1);
    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{notWritableEvent}));
}

TEST(qvUnit, silenceAndNotWritableTogether) {
    unitHarness unit;
    unit.start(config(
        "dir='/nonexistent/qv' check_writable='true' check_silence='true' silence_interval='0' "
        "error_email='true' email_periodically='true' email_period='1'",
        "", "recipient='ops@example.org'"));
    unit.idleAt(1.5); // the probe fails first, then silence is reported
    unit.idleAt(3);
    ASSERT_EQ(unit.mails.size(), 3u);
    EXPECT_EQ(unit.mails[0].subject, ": [error] The directory /nonexistent/qv is not writable.");
    EXPECT_EQ(unit.mails[1].subject,
              ": No audio is being received in /nonexistent/qv (not writable!).");
    EXPECT_EQ(unit.mails[2].subject,
              ": No audio is being received in /nonexistent/qv (still) (not writable!).");
}

TEST(qvUnit, silenceIsCheckedInsideTheRestrictionsAndResetOutside) {
    localZone zone("UTC");
    unitHarness unit; // starts on Monday 2026-01-05 at 12:00 UTC
    unit.start(config(
        "dir='/rec' check_silence='true' silence_interval='10' error_log='true' ok_reports='true' "
        "error_email='true' email_periodically='true' email_period='5'",
        "<time-restriction from_hour='12' to_hour='12' to_minute='30'/>"
        "<weekday-restriction monday='true' tuesday='true'/>"));
    unit.idleAt(11);
    unit.idleAt(31); // outside the window: the fault ends without a notice
    unit.idleAt(40);
    unit.idleAt(24 * 60 + 5);      // Tuesday 12:05: counted afresh from 12:40 on Monday
    unit.idleAt(24 * 60 + 29);     // repeated by mail only: the event log has no period
    unit.idleAt(2 * 24 * 60 + 20); // Wednesday: not allowed
    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{silenceEvent, silenceEvent}));
    ASSERT_EQ(unit.mails.size(), 3u);
    EXPECT_EQ(unit.mails[1].subject, "Studio 1: No audio is being received in /rec.")
        << "a new fault, not a repeat";
    EXPECT_EQ(unit.events[1].strings.back(), "23 hours 25 minutes");
    EXPECT_EQ(unit.mails[2].subject, "Studio 1: No audio is being received in /rec (still).");
}

TEST(qvUnit, weekdayRestrictionWithoutAttributesAllowsNoSilenceNotice) {
    unitHarness unit;
    unit.start(config("dir='/rec' check_silence='true' error_log='true' error_email='true'",
                      "<weekday-restriction/>"));
    for (int minute = 1; minute < 10; ++minute) {
        unit.idleAt(minute * 100);
    }
    EXPECT_TRUE(unit.events.empty());
    EXPECT_TRUE(unit.mails.empty());
}

TEST(qvUnit, negativeSilenceIntervalActsAsItsAbsoluteValueAndProbesEveryQuietWait) {
    unitHarness unit;
    unit.start(config(
        "dir='/nonexistent/qv' check_silence='true' check_writable='true' silence_interval='-5' "
        "error_log='true' ok_reports='true'"));
    unit.idleAt(0.01); // probe period 0: any time at all is enough
    unit.idleAt(5);
    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{notWritableEvent}));
    unit.idleAt(5.1);
    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{notWritableEvent, silenceEvent}));
}

TEST(qvUnit, recipientsComeFromTheRootUnlessTheMonitorNamesItsOwn) {
    struct recipientCase {
        const char* monitorEmail; // nullptr: the attribute is missing
        std::vector<std::string> recipients;
    };
    const recipientCase cases[] = {
        {nullptr, {"root@example.org"}},
        {"", {}},
        {";", {}},
        {"x@example.org;;y@example.org;", {"x@example.org", "y@example.org"}},
    };
    for (const recipientCase& c : cases) {
        unitHarness unit;
        std::string email = c.monitorEmail ? std::string("email='") + c.monitorEmail + "'" : "";
        unit.start(
            config("dir='/rec' check_silence='true' error_email='true' error_log='true' " + email,
                   "", "recipient='root@example.org'"));
        unit.idleAt(1);
        std::vector<std::string> got;
        for (const auto& m : unit.mails) {
            got.push_back(m.recipient);
        }
        EXPECT_EQ(got, c.recipients);
        EXPECT_EQ(unit.events.size(), 1u) << "events do not depend on the recipients";
    }
}

TEST(qvUnit, unitThatCannotWatchEndsAtOnceAndLeavesItsGroup) {
    {
        unitHarness unit;
        unit.start("<qv-config><monitor dir='/rec' check_silence='true'/></qv-config>");
        unit.group.stopAll(); // returns only when the unit has left the group
        EXPECT_TRUE(unit.watchedPaths.empty()) << "monitoring disabled: no monitor is made";
    }
    {
        unitHarness unit;
        unit.watchResult = false;
        unit.start(config("dir='/rec' check_silence='true' error_log='true'"));
        unit.group.stopAll();
        EXPECT_EQ(unit.watchedPaths, std::vector<std::string>{"/rec"});
        EXPECT_TRUE(unit.events.empty());
    }
}

TEST(qvUnit, unitWhoseThreadCannotStartNeverHoldsUpTheGroup) {
    unitHarness unit;
    EXPECT_THROW(
        runWhereNoThreadCanStart([&] { unit.start(config("dir='/rec' check_silence='true'")); }),
        std::runtime_error);
    unit.group.stopAll(); // returns: the unit has withdrawn from the group
    EXPECT_TRUE(unit.watchedPaths.empty());
}

// The probe writes into the watched directory, where the monitor sees its file come and go.
TEST(qvUnit, probeFileIsNeverAudioAndAlwaysRemovedUnderARealMonitor) {
    scratchRoot root; // the debugger output goes to a file of its own
    scratchFolder recordings;
    unitHarness unit;
    unit.start(
        config("dir='" + recordings.path() +
               "' check_silence='true' check_writable='true' error_log='true' ok_reports='true'"),
        true);
    auto probes = [&] {
        std::string trace = root.debugOutput();
        return std::count(trace.begin(), trace.end(), '\n');
    };
    ASSERT_TRUE(waitFor([&] { return probes() >= 3; })) << "every quiet wait probes";
    unit.group.stopAll();
    EXPECT_EQ(ids(unit.events), std::vector<unsigned>{silenceEvent}) << "no audio, and writable";
    EXPECT_EQ(root.debugOutput().find("act"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(recordings.path()));
}

// A stop must not wait for notices to a mail server that never answers: past the grace (none
// here) the send under way is abandoned, and no further recipient is tried. The event log says
// who does not receive the notice.
TEST(qvUnit, aStopReachesTheNoticeUnderWayAndNoFurtherRecipientIsTried) {
    unitHarness unit;
    unit.holdSends = true;
    unit.start(config("dir='/rec' check_silence='true' error_log='true' error_email='true' "
                      "email='a@example.org;b@example.org;c@example.org'"));
    unit.queueIdleAt(1);
    ASSERT_TRUE(unit.awaitMails(1));
    unit.stopService();
    EXPECT_EQ(unit.journal,
              (std::vector<std::string>{"event 3221225573", "mail a@example.org",
                                        "abandoned a@example.org", "event 3221225572"}));
    ASSERT_EQ(unit.events.size(), 2u);
    EXPECT_EQ(unit.events[1].strings,
              std::list<std::string>{
                  "The e-mail \"Studio 1: No audio is being received in /rec.\" is not sent to "
                  "a@example.org, b@example.org, c@example.org: the service's stop gave it up "
                  "after its grace of 0 seconds"});
    EXPECT_EQ(unit.handedOverState(), nullptr) << "nothing goes on after a stop";
}

// Within the grace a stop lets the notice under way go out, to every recipient: a reload sent
// while an alarm is being delivered does not swallow it.
TEST(qvUnit, aStopLetsTheNoticeUnderWayGoOutToEveryRecipientWithinTheGrace) {
    unitHarness unit;
    unit.holdSends = true;
    unit.mailGrace = std::chrono::hours(1);
    unit.start(config("dir='/rec' check_silence='true' error_log='true' error_email='true' "
                      "email='a@example.org;b@example.org;c@example.org'"));
    unit.queueIdleAt(1);
    ASSERT_TRUE(unit.awaitMails(1));
    awaiting::background stopping([&] { unit.group.stopAll(); });
    awaiting::until("the stop was sent", [&] { return unit.group.stopUnderWay(); });
    unit.releaseSends();
    stopping.finish("the stop");
    EXPECT_EQ(unit.journal, (std::vector<std::string>{"event 3221225573", "mail a@example.org",
                                                      "mail b@example.org", "mail c@example.org"}));
}

namespace {

// Each event as its kind and its last insertion string, the duration of a silence.
std::vector<std::string> entries(const std::vector<unitHarness::event>& events) {
    const std::map<unsigned, std::string> kinds = {{silenceEvent, "silence"},
                                                   {notWritableEvent, "not writable"},
                                                   {audioEvent, "audio"},
                                                   {writableEvent, "writable"}};
    std::vector<std::string> result;
    for (const auto& e : events) {
        result.push_back(kinds.at(e.id) + " " + e.strings.back());
    }
    return result;
}

// Each mail as its recipient and subject.
std::vector<std::string> mailed(const std::vector<unitHarness::sentMail>& mails) {
    std::vector<std::string> result;
    for (const auto& m : mails) {
        result.push_back(m.recipient + " " + m.subject);
    }
    return result;
}

} // namespace

// A reload (every save of the configuration) hands the stopped unit's state to the unit of the
// reloaded file: saved more often than the interval, the file must not hold the alarm off, and
// the alarm's text must say how long the silence really lasted.
TEST(qvUnitReload, theSilenceIntervalRunsOnAcrossAReload) {
    localZone zone("UTC");
    const std::string monitor = config("dir='/rec' check_silence='true' silence_interval='1' "
                                       "error_log='true' error_email='true'");
    unitHarness unit;
    unit.start(monitor);
    unit.idleAt(0.67); // 40 s after the start, when silence began
    unit.reload(monitor);
    unit.idleAt(1.1);
    EXPECT_EQ(entries(unit.events), std::vector<std::string>{"silence 00 hours 01 minutes"});
    ASSERT_EQ(unit.mails.size(), 1u);
    EXPECT_EQ(unit.mails[0].body, "The directory /rec hasn't been active (no audio received) for "
                                  "00 hours 01 minutes (since 12:00 +0000 Mon, 05 Jan 2026).");
    EXPECT_EQ(unit.watchedPaths.size(), 1u) << "the watch goes on";
}

TEST(qvUnitReload, anOpenAlarmKeepsTheRhythmOfItsRepeatsAndGetsItsRecoveryNotice) {
    const std::string monitor =
        config("dir='/rec' check_silence='true' silence_interval='10' error_log='true' "
               "error_email='true' email_periodically='true' email_period='30' ok_reports='true'");
    unitHarness unit;
    unit.start(monitor);
    unit.idleAt(11);
    unit.reload(monitor);
    unit.idleAt(40); // 29 minutes after the alarm: too early for its repeat
    unit.reload(monitor);
    unit.idleAt(41.5);
    unit.addedAt(42, "take.au");
    EXPECT_EQ(entries(unit.events), (std::vector<std::string>{"silence 00 hours 11 minutes",
                                                              "audio 00 hours 00 minutes"}))
        << "no second alarm";
    EXPECT_EQ(mailed(unit.mails),
              (std::vector<std::string>{
                  "ops@example.org Studio 1: No audio is being received in /rec.",
                  "ops@example.org Studio 1: No audio is being received in /rec (still).",
                  "ops@example.org Studio 1: [notice] Audio has been received in /rec."}));
    ASSERT_EQ(unit.mails.size(), 3u);
    EXPECT_NE(unit.mails[1].body.find("for 00 hours 41 minutes"), std::string::npos);
}

TEST(qvUnitReload, aDirectoryNotWritableBeforeAReloadIsReportedWritableAgainAfterIt) {
    scratchFolder scratch;
    const std::string monitor =
        config("dir='" + scratch.path() +
               "' check_writable='true' silence_interval='10' error_log='true' ok_reports='true'");
    unitHarness unit;
    unit.start(monitor);
    fs::remove_all(scratch.path());
    std::ofstream(scratch.path()) << "a file where the directory was";
    unit.idleAt(4); // past the probe period of 10 / 5 + 1 = 3 minutes
    unit.reload(monitor);
    fs::remove(scratch.path());
    fs::create_directories(scratch.path());
    unit.idleAt(8);
    EXPECT_EQ(ids(unit.events), (std::vector<unsigned>{notWritableEvent, writableEvent}));
}

// The state goes on whatever else the reload changed: an admin who changes the interval or the
// recipients while an alarm is open must not lose its end. A kind of check that is switched off
// ends its fault silently, as the end of the allowed times does.
TEST(qvUnitReload, theReloadedSettingsApplyToWhatTheUnitBeforeKnew) {
    const std::string logged = "error_log='true' ok_reports='true' ";
    const std::string silence10 = "dir='/rec' check_silence='true' silence_interval='10' ";
    const std::string mailedEvery5 =
        "error_email='true' email_periodically='true' email_period='5' ";
    struct settingsCase {
        const char* name;
        std::string before, after;
        std::function<void(unitHarness&)> first, then; // the steps before and after the reload
        std::vector<std::string> events, mails;
    };
    const settingsCase cases[] = {
        {"a longer interval counts from the last audio",
         config(silence10 + logged),
         config("dir='/rec' check_silence='true' silence_interval='20' " + logged),
         [](unitHarness& u) { u.idleAt(5); },
         [](unitHarness& u) {
             u.idleAt(15); // past the old interval, not the new one
             u.idleAt(21);
         },
         {"silence 00 hours 21 minutes"},
         {}},
        {"silence checking switched off and on again counts afresh",
         config(silence10 + logged + mailedEvery5),
         config("dir='/rec' check_silence='false' " + logged + mailedEvery5),
         [](unitHarness& u) { u.idleAt(11); },
         [&](unitHarness& u) {
             u.addedAt(12, "unseen.au");
             u.reload(config(silence10 + logged + mailedEvery5));
             u.idleAt(20);
             u.idleAt(24);
         },
         {"silence 00 hours 11 minutes", "silence 00 hours 12 minutes"},
         {"ops@example.org Studio 1: No audio is being received in /rec.",
          "ops@example.org Studio 1: No audio is being received in /rec."}},
        {"e-mail switched on during an alarm mails its end, and no second alarm",
         config(silence10 + logged),
         config(silence10 + logged + "error_email='true'"),
         [](unitHarness& u) { u.idleAt(11); },
         [](unitHarness& u) {
             u.idleAt(12);
             u.addedAt(13, "take.au");
         },
         {"silence 00 hours 11 minutes", "audio 00 hours 00 minutes"},
         {"ops@example.org Studio 1: [notice] Audio has been received in /rec."}},
        {"new recipients and system name take the alarm's end",
         config(silence10 + "error_email='true' ok_reports='true'"),
         config(silence10 + "error_email='true' ok_reports='true' email='desk@example.org'", "",
                "sysid='Studio 2'"),
         [](unitHarness& u) { u.idleAt(11); },
         [](unitHarness& u) { u.addedAt(12, "take.au"); },
         {},
         {"ops@example.org Studio 1: No audio is being received in /rec.",
          "desk@example.org Studio 2: [notice] Audio has been received in /rec."}},
        {"writability no longer checked: the silence alarm no longer says not writable",
         config("dir='/nonexistent/qv' check_writable='true' check_silence='true' "
                "silence_interval='0' error_email='true'"),
         config("dir='/nonexistent/qv' check_silence='true' silence_interval='0' "
                "error_email='true'"),
         [](unitHarness& u) { u.idleAt(1.5); },
         [](unitHarness& u) {
             u.addedAt(2, "take.au");
             u.idleAt(3);
         },
         {},
         {"ops@example.org Studio 1: [error] The directory /nonexistent/qv is not writable.",
          "ops@example.org Studio 1: No audio is being received in /nonexistent/qv (not "
          "writable!).",
          "ops@example.org Studio 1: No audio is being received in /nonexistent/qv."}},
    };
    for (const settingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(c.before);
        c.first(unit);
        unit.reload(c.after);
        c.then(unit);
        EXPECT_EQ(entries(unit.events), c.events);
        EXPECT_EQ(mailed(unit.mails), c.mails);
    }
}

// A unit told to stop while it waits starts no notice of what that wait brings, which would hold
// the stop (five saves in a row mailed one alarm several times): the unit that takes over makes
// the observation instead, and audio seen meanwhile is reported by it.
TEST(qvUnitReload, aStoppingUnitStartsNoNoticeAndTheUnitThatTakesOverMakesTheObservation) {
    const std::string monitor =
        config("dir='/rec' check_silence='true' silence_interval='10' error_log='true' "
               "error_email='true' ok_reports='true'");
    struct stoppingCase {
        const char* name;
        std::function<void(unitHarness&)> before, whileStopping, after;
        std::vector<std::string> stopped, taken;
    };
    const stoppingCase cases[] = {
        {"silence due",
         [](unitHarness&) {},
         [](unitHarness& u) { u.queueIdleAt(11); },
         [](unitHarness& u) { u.idleAt(12); },
         {},
         {"silence 00 hours 12 minutes"}},
        {"audio arrives during an alarm",
         [](unitHarness& u) { u.idleAt(11); },
         [](unitHarness& u) { u.queueAddedAt(12, "take.au"); },
         [](unitHarness& u) {
             ASSERT_TRUE(u.awaitEvents(2));
             u.idleAt(21); // nine minutes after the audio
         },
         {"silence 00 hours 11 minutes"},
         {"silence 00 hours 11 minutes", "audio 00 hours 00 minutes"}},
    };
    for (const stoppingCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(monitor);
        c.before(unit);
        const std::size_t mailsBefore = unit.mails.size();
        unit.holdSteps();
        c.whileStopping(unit);
        ASSERT_TRUE(unit.awaitHeldStep());
        awaiting::background stopping([&] { unit.stop(); });
        awaiting::until("the stop was sent", [&] { return unit.group.stopUnderWay(); });
        unit.releaseSteps();
        stopping.finish("the stop");
        EXPECT_EQ(entries(unit.events), c.stopped);
        EXPECT_EQ(unit.mails.size(), mailsBefore);
        ASSERT_NE(unit.handedOverState(), nullptr);

        unit.start(monitor);
        c.after(unit);
        EXPECT_EQ(entries(unit.events), c.taken);
    }
}

// A reload whose file cannot be loaded starts no unit; the state waits, its watch looked after,
// for a reload that can. That unit reports the silence of the outage, counted from the last audio
// before it, and audio that arrived during the outage, dated when it came: a silence that has
// outlasted its interval since then is alarmed at once, with its true start.
TEST(qvUnitReload, theUnitOfAGoodReloadAfterAFailedOneReportsTheOutageFromItsTrueStart) {
    localZone zone("UTC");
    struct outageCase {
        const char* name;
        int interval;
        double audio, goodReload; // minutes after the start, during the outage
        std::vector<std::string> events;
        std::string since;
    };
    const outageCase cases[] = {
        {"71 s after the audio, with an interval of a minute",
         1,
         8 + 40 / 60.0,
         9 + 51 / 60.0,
         {"silence 00 hours 01 minutes"},
         "12:08 +0000 Mon, 05 Jan 2026"},
        {"hours after the audio",
         10,
         40,
         185,
         {"silence 02 hours 25 minutes"},
         "12:40 +0000 Mon, 05 Jan 2026"},
    };
    for (const outageCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(config("dir='/rec' check_silence='true' silence_interval='" +
                          std::to_string(c.interval) + "' error_log='true' error_email='true'"));
        unit.idleAt(0.5);
        unit.failedReload();
        unit.addedAt(c.audio, "during-the-outage.au");
        unit.timeIs(c.goodReload);
        unit.reload(config("dir='/rec' check_silence='true' silence_interval='" +
                           std::to_string(c.interval) + "' error_log='true' error_email='true'"));
        unit.idleAt(c.goodReload + 0.01);
        EXPECT_EQ(entries(unit.events), c.events);
        ASSERT_EQ(unit.mails.size(), 1u);
        EXPECT_NE(unit.mails[0].body.find("(since " + c.since + ")"), std::string::npos)
            << unit.mails[0].body;
    }
}

// An alarm raised before the outage, or during it in a unit that a good reload started between
// two failed ones, ends with the audio that came meanwhile, reported by the unit of the good
// reload.
TEST(qvUnitReload, anAlarmOpenThroughAnOutageEndsWithTheAudioOfTheOutage) {
    const std::string monitor = config(
        "dir='/rec' check_silence='true' silence_interval='10' error_log='true' ok_reports='true'");
    unitHarness unit;
    unit.start(monitor);
    unit.addedAt(1, "take.au");
    unit.failedReload();
    unit.timeIs(20);
    unit.reload(monitor);
    unit.idleAt(25);
    unit.failedReload();
    unit.addedAt(40, "during-the-outage.au");
    unit.reload(monitor);
    ASSERT_TRUE(unit.awaitEvents(2));
    unit.idleAt(45); // five minutes after the audio
    EXPECT_EQ(entries(unit.events), (std::vector<std::string>{"silence 00 hours 24 minutes",
                                                              "audio 00 hours 00 minutes"}));
}

// A save may write the monitors of one directory in another order (the editor's copy-to and
// paste do): each goes on from its own state, so that a silence is alarmed once and a file is
// answered once, by the monitor whose alarm it ends. A monitor whose settings changed too is
// still known by its name.
TEST(qvUnitReload, monitorsOfOneDirectoryKeepTheirOwnStatesWhenASaveReordersThem) {
    auto monitor = [](const std::string& name, int interval, const std::string& more) {
        return "<monitor name='" + name +
               "' dir='/rec' enable_monitoring='true' check_silence='true' silence_interval='" +
               std::to_string(interval) + "' error_email='true' ok_reports='true' email='" + name +
               "@example.org' " + more + "/>";
    };
    auto file = [](const std::string& monitors) {
        return "<qv-config sysid='S'>" + monitors + "</qv-config>";
    };
    const std::string a = monitor("a", 1, "error_log='true'"), b = monitor("b", 60, "");
    struct saveCase {
        const char* name;
        std::string saved;
    };
    const saveCase cases[] = {
        {"swapped", file(b + a)},
        {"swapped, and the first one's interval changed",
         file(b + monitor("a", 2, "error_log='true'"))},
        {"a third one added in front", file(monitor("c", 60, "") + b + a)},
    };
    for (const saveCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(file(a + b));
        unit.idleAt(2); // a's silence is alarmed, b's interval is far from over
        unit.reload(c.saved);
        unit.idleAt(3);
        unit.addedAt(4, "take.au");
        EXPECT_EQ(entries(unit.events), (std::vector<std::string>{"silence 00 hours 02 minutes",
                                                                  "audio 00 hours 00 minutes"}));
        EXPECT_EQ(mailed(unit.mails),
                  (std::vector<std::string>{"a@example.org S: No audio is being received in /rec.",
                                            "a@example.org S: [notice] Audio has been received "
                                            "in /rec."}));
    }
}

// A unit told to stop while it begins the observations of a quiet wait makes none: the unit that
// takes over probes and checks the silence instead, and no notice holds the stop.
TEST(qvUnitReload, aStopThatComesAsAQuietWaitBeginsLeavesItsObservationsToTheNextUnit) {
    struct observationCase {
        const char* name;
        std::string monitor;
        double due;
        std::vector<std::string> taken;
    };
    const observationCase cases[] = {
        {"writability probe due",
         config("dir='/nonexistent/qv' check_writable='true' silence_interval='10' "
                "error_log='true'"),
         4,
         {"not writable 00 hours 05 minutes"}},
        {"silence due",
         config("dir='/rec' check_silence='true' silence_interval='10' error_log='true'"),
         11,
         {"silence 00 hours 12 minutes"}},
    };
    for (const observationCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(c.monitor);
        unit.idleAt(1); // the unit watches, and nothing is due yet
        std::unique_ptr<awaiting::background> stopping;
        unit.atNextReading([&] {
            stopping.reset(new awaiting::background([&] { unit.stop(); }));
            awaiting::until("the stop was sent", [&] { return unit.group.stopUnderWay(); });
        });
        unit.idleAt(c.due);
        ASSERT_NE(stopping, nullptr);
        stopping->finish("the stop");
        EXPECT_TRUE(unit.events.empty());
        ASSERT_NE(unit.handedOverState(), nullptr);

        unit.start(c.monitor);
        unit.idleAt(c.due + 1);
        EXPECT_EQ(entries(unit.events), c.taken);
    }
}

TEST(qvUnitReload, monitoringSwitchedOffEndsTheWatchAndForgetsTheAlarm) {
    const std::string on = config(
        "dir='/rec' check_silence='true' silence_interval='10' error_log='true' ok_reports='true'");
    unitHarness unit;
    unit.start(on);
    unit.idleAt(11);
    unit.reload("<qv-config><monitor dir='/rec' check_silence='true' error_log='true' "
                "ok_reports='true'/></qv-config>");
    EXPECT_TRUE(unit.ended()) << "the watch ends with the unit";
    unit.reload(on);
    unit.idleAt(12);
    unit.addedAt(13, "take.au");
    EXPECT_EQ(ids(unit.events), std::vector<unsigned>{silenceEvent}) << "the alarm was forgotten";
    EXPECT_EQ(unit.watchedPaths.size(), 2u) << "watched afresh";
}

// The reporters count a notice as sent when they start it. A notice that a reload cuts short must
// therefore still reach every recipient: the unit that takes over sends it, to the recipients not
// yet reached (the one whose transfer was cut first), before its first observation. Alarms,
// their repeats and recovery notices alike.
TEST(qvUnitReload, aNoticeCutShortIsSentByTheUnitThatTakesOverToTheRecipientsNotYetReached) {
    const std::string monitor =
        config("dir='/rec' check_silence='true' silence_interval='10' error_log='true' "
               "error_email='true' email_periodically='true' email_period='5' ok_reports='true' "
               "email='a@example.org;b@example.org;c@example.org'");
    const std::string alarm = "Studio 1: No audio is being received in /rec.";
    const std::string repeat = "Studio 1: No audio is being received in /rec (still).";
    const std::string recovery = "Studio 1: [notice] Audio has been received in /rec.";
    struct cutCase {
        const char* name;
        std::function<void(unitHarness&)> before, cut, after;
        const char* heldRecipient; // where the reload cuts the notice short
        std::string subject;
        std::vector<std::string> journal; // from the reload on
    };
    const cutCase cases[] = {
        {"the alarm, cut at its first recipient",
         [](unitHarness&) {},
         [](unitHarness& u) { u.queueIdleAt(11); },
         [](unitHarness& u) { u.idleAt(12); }, // no second alarm: the first one counts
         "a@example.org",
         alarm,
         {"mail a@example.org", "mail b@example.org", "mail c@example.org"}},
        {"the alarm, cut at its second recipient",
         [](unitHarness&) {},
         [](unitHarness& u) { u.queueIdleAt(11); },
         [](unitHarness& u) { u.idleAt(12); },
         "b@example.org",
         alarm,
         {"mail b@example.org", "mail c@example.org"}},
        {"a repeat, whose rhythm goes on",
         [](unitHarness& u) { u.idleAt(11); },
         [](unitHarness& u) { u.queueIdleAt(17); },
         [](unitHarness& u) {
             u.idleAt(21); // within five minutes of the repeat that was cut short
             u.idleAt(22.5);
         },
         "a@example.org",
         repeat,
         {"mail a@example.org", "mail b@example.org", "mail c@example.org", "mail a@example.org",
          "mail b@example.org", "mail c@example.org"}},
        {"a recovery notice",
         [](unitHarness& u) { u.idleAt(11); },
         [](unitHarness& u) { u.queueAddedAt(12, "take.au"); },
         [](unitHarness& u) { u.idleAt(13); },
         "c@example.org",
         recovery,
         {"mail c@example.org"}},
    };
    for (const cutCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.start(monitor);
        c.before(unit);
        unit.heldRecipient = c.heldRecipient;
        const std::size_t cutAt = unit.journal.size();
        c.cut(unit);
        ASSERT_TRUE(unit.awaitJournal(std::string("mail ") + c.heldRecipient, cutAt));
        unit.stop();
        ASSERT_EQ(unit.journal.back(), std::string("abandoned ") + c.heldRecipient);
        const std::size_t reloadedAt = unit.journal.size();
        const std::size_t mailsBefore = unit.mails.size();
        unit.heldRecipient.clear();
        unit.start(monitor);
        c.after(unit);

        EXPECT_EQ(std::vector<std::string>(unit.journal.begin() + reloadedAt, unit.journal.end()),
                  c.journal);
        ASSERT_GT(unit.mails.size(), mailsBefore);
        EXPECT_EQ(unit.mails[mailsBefore].subject, c.subject);
        EXPECT_EQ(unit.mails[mailsBefore].body, unit.mails[mailsBefore - 1].body);
    }
}

// A notice cut short by a reload travels with the unit's state until a unit of the reloaded
// configuration takes it over. When none does, the event log says who does not receive it.
TEST(qvUnitReload, aNoticeCutShortThatNoUnitTakesOverIsReportedAsNotSent) {
    const std::string mailing = "dir='/rec' check_silence='true' silence_interval='10' ";
    const std::string recipients = "email='a@example.org;b@example.org'";
    struct takerCase {
        const char* name;
        std::function<void(unitHarness&)> reload;
    };
    const takerCase cases[] = {
        {"e-mail switched off",
         [&](unitHarness& u) { u.start(config(mailing + "error_log='true' " + recipients)); }},
        {"monitoring switched off",
         [&](unitHarness& u) {
             u.start("<qv-config><monitor dir='/rec' error_email='true'/></qv-config>");
             EXPECT_TRUE(u.ended());
         }},
        {"the monitor removed", [](unitHarness& u) { u.endHandedOver(); }},
    };
    for (const takerCase& c : cases) {
        SCOPED_TRACE(c.name);
        unitHarness unit;
        unit.holdSends = true;
        unit.start(config(mailing + "error_email='true' " + recipients));
        unit.queueIdleAt(11);
        ASSERT_TRUE(unit.awaitMails(1));
        unit.stop();
        unit.holdSends = false;
        c.reload(unit);
        ASSERT_TRUE(unit.awaitEvents(1));
        EXPECT_EQ(unit.events[0].id, 0xC0000064u);
        EXPECT_EQ(unit.events[0].strings,
                  std::list<std::string>{
                      "The e-mail \"Studio 1: No audio is being received in /rec.\" is not sent "
                      "to a@example.org, b@example.org: a reload gave it up, and no monitor of "
                      "/rec that sends e-mail took it over"});
        EXPECT_EQ(unit.mails.size(), 1u) << "only the mail that was cut short";
    }
}
