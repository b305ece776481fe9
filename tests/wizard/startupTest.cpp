// The start-up both graphical programs share, on the wizard's application object, and the real
// wizard program started as a user starts it.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/commandOutput.h"
#include "tests/fixtures/screenWindows.h"
#include "wizard/qvConfigWizardApp.h"
#include "wizard/startup/guiEntry.h"
#include "wizard/startup/programIcon.h"
#include "wizardTesting.h"

#include <wx/filename.h>
#include <wx/log.h>

// A mail error is shown as it came, decoded as UTF-8, in a centred box with only OK; text that is
// not UTF-8 gives an empty box rather than a wrong one.
TEST(guiStartup, aMailErrorIsShownInAMailErrorBox) {
    struct messageCase {
        std::string message;
        wxString shown;
    };
    const messageCase cases[] = {
        {"SMTP (smtp://mail.example.org:25) failed: Couldn't connect to server\n",
         "SMTP (smtp://mail.example.org:25) failed: Couldn't connect to server\n"},
        {"Z\xC3\xBCrich: \xE2\x9C\x93", wxString::FromUTF8("Z\xC3\xBCrich: \xE2\x9C\x93")},
        {"caf\xE9 \xFF", ""},
    };
    for (const messageCase& c : cases) {
        SCOPED_TRACE(c.message);
        wxTEST_DIALOG(wxGetApp().log(c.message), expectBox("Mail error", c.shown, wxOK | wxCENTRE));
    }
}

// The directory part of argv[0], not the executable's own path: a program found through the
// search path has none, and its files are then looked for in the current directory.
TEST(guiStartup, theProgramDirectoryComesFromTheFirstArgument) {
    struct argumentCase {
        const char* argument0;
        const char* directory;
    };
    const argumentCase cases[] = {{"/opt/quorvel/bin/qv_configuration_wizard", "/opt/quorvel/bin"},
                                  {"qv_configuration_wizard", ""},
                                  {"./qv_configuration_wizard", "."},
                                  {"bin/qv_configuration_wizard", "bin"},
                                  {"/qv_configuration_wizard", "/"}};
    for (const argumentCase& c : cases) {
        SCOPED_TRACE(c.argument0);
        startedAs program(c.argument0);
        EXPECT_EQ(wxGetApp().getProgramDirectory(), c.directory);
    }
    EXPECT_EQ(fileInDirectory("", "sc"), wxFileName::GetCwd() + "/sc")
        << "never looked up through the search path";
    EXPECT_EQ(fileInDirectory("/opt/quorvel/bin", "sc"), "/opt/quorvel/bin/sc");
}

TEST(guiStartup, theEntryQuietsTheToolkitsDebuggingAids) {
    wxLogLevel oldLevel = wxLog::GetLogLevel();
    wxLog::SetLogLevel(wxLOG_Max);
    wxAssertHandler_t testHandler = wxSetAssertHandler(nullptr);
    wxSetAssertHandler(testHandler);

    prepareGuiProgram();
    wxAssertHandler_t handler = wxSetAssertHandler(testHandler);
    EXPECT_EQ(handler, nullptr) << "failed toolkit assertions are not reported";
    EXPECT_EQ(wxLog::GetLogLevel(), wxLOG_Info) << "debug and trace messages are dropped";
    wxLog::SetLogLevel(oldLevel);
}

TEST(guiStartup, theWindowIconComesInSixteenAndThirtyTwoPixels) {
    scratchRoot root;
    wizardDriver w;
    const wxIconBundle& icons = w.wizard()->GetIcons();
    ASSERT_EQ(icons.GetIconCount(), 2u);
    EXPECT_EQ(icons.GetIconByIndex(0).GetSize(), wxSize(16, 16));
    EXPECT_EQ(icons.GetIconByIndex(1).GetSize(), wxSize(32, 32));
}

// The program file records its version, 0.3.0.5 as file and as product version, in the note a
// module-version reader looks for.
TEST(wizardProgram, recordsItsVersion) {
    std::string notes = outputOf("readelf -n '" QV_WIZARD_PROGRAM "'");
    std::string::size_type owner = notes.find("Quorvel");
    ASSERT_NE(owner, std::string::npos) << notes;
    EXPECT_NE(notes.find("00 00 03 00 00 00 05 00 00 00 03 00 00 00 05 00", owner),
              std::string::npos)
        << notes;
}

// Every argument is ignored: the program shows the same wizard, and no help or error text.
TEST(wizardProgram, ignoresItsArguments) {
    scratchRoot root;
    childProcess program({QV_WIZARD_PROGRAM, "--help", "-v", "--no-such-option", "file.xml"},
                         root.path());
    bool shown = waitFor([] { return windowShown("OVN Quorvel configuration"); });
    EXPECT_TRUE(shown) << program.errors();
    EXPECT_EQ(program.output(), "");
    EXPECT_EQ(program.errors().find("sage"), std::string::npos) << program.errors();
}

// Nothing the toolkit logs while it starts reaches the user: without an X server the program
// ends, and the toolkit's complaint is not shown.
TEST(wizardProgram, saysNothingOfTheToolkitsOwnStart) {
    scratchRoot root;
    childProcess program({QV_WIZARD_PROGRAM}, root.path(), {"DISPLAY=:64999"});
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_EQ(program.errors().find("Unable to initialize"), std::string::npos) << program.errors();
}
