// The start-up both graphical programs share, on the wizard's application object, and the real
// wizard program started as a user starts it.

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/commandOutput.h"
#include "tests/fixtures/installedElsewhere.h"
#include "tests/fixtures/screenWindows.h"
#include "wizard/qvConfigWizardApp.h"
#include "wizard/startup/guiEntry.h"
#include "wizard/startup/programIcon.h"
#include "wizardTesting.h"

#include <filesystem>
#include <memory>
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

// The program's files are looked for beside the program file itself, never in the current folder
// nor through the search path.
TEST(guiStartup, filesAreTakenFromTheProgramFilesOwnFolder) {
    EXPECT_EQ(programFileDirectory().utf8_string(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(fileInDirectory("", "sc"), "") << "an unknown folder names no file";
    EXPECT_EQ(fileInDirectory("/opt/quorvel/bin", "sc"), "/opt/quorvel/bin/sc");
}

// The wizard says that its schema file cannot be used before the user fills in any page: no
// wizard opens, and the program ends with 1. A schema that describes nothing would have no pass
// encipher the password. With the schema, the wizard opens.
TEST(wizardStart, aSchemaThatCannotBeLoadedIsNamedBeforeTheFirstPage) {
    struct startCase {
        programFolder::schemaFile schema;
        bool folderKnown;
        // {schema} stands for the path of the schema file.
        std::string message;
    };
    const startCase cases[] = {
        {programFolder::schemaMissing, true,
         "The schema file {schema} cannot be loaded: the file does not exist."},
        {programFolder::schemaDamaged, true,
         "The schema file {schema} cannot be loaded: it is not well-formed XML (XML parsing "
         "error: 'no element found' at line 1)."},
        {programFolder::schemaDescribingNothing, true,
         "The schema file {schema} cannot be used: it does not describe the configuration's root "
         "element \"qv-config\"."},
        {programFolder::schemaInstalled, false,
         "The folder of this program cannot be found (/proc/self/exe gives no usable path), so "
         "neither its schema file nor sc can be found there."},
    };
    for (const startCase& c : cases) {
        SCOPED_TRACE(c.message);
        scratchRoot root;
        programFolder program(c.schema);
        std::unique_ptr<programDirectoryAs> unknown;
        if (!c.folderKnown) {
            unknown = std::make_unique<programDirectoryAs>("");
        }
        std::string message = c.message;
        const std::string::size_type at = message.find("{schema}");
        if (at != std::string::npos) {
            message.replace(at, 8, program.schemaPath());
        }
        wxTEST_DIALOG(EXPECT_TRUE(wxGetApp().OnInit()),
                      expectBox("Error", wxString::FromUTF8(message), wxOK | wxCENTRE, wxID_OK,
                                wxICON_ERROR));
        for (wxWindow* window : wxTopLevelWindows) {
            // With a wizard open, OnRun would run its event loop for good.
            ASSERT_EQ(dynamic_cast<qvConfigWizard*>(window), nullptr);
        }
        EXPECT_EQ(wxGetApp().OnRun(), 1);
    }
    programFolder installed;
    EXPECT_TRUE(wxGetApp().OnInit());
    bool opened = false;
    for (wxWindow* window : wxTopLevelWindows) {
        opened = opened || (dynamic_cast<qvConfigWizard*>(window) && window->IsShown());
    }
    EXPECT_TRUE(opened);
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

// Started through a link in another folder, or by its bare name through PATH, from a folder that
// holds a decoy schema, the wizard checks the schema beside its program file and opens; the
// sc of its commit comes from the same folder (see the saver page's tests). Without a usable schema
// there, its "Error" box comes before the wizard, and the program ends with 1.
TEST(wizardProgram, foundThroughALinkOrPathItUsesOnlyTheSchemaBesideItsProgramFile) {
    const std::string title = "OVN Quorvel configuration";
    struct startCase {
        installedElsewhere::schemaFile schema;
        bool throughPath;
        const char* shown;
    };
    const startCase cases[] = {
        {installedElsewhere::schemaInstalled, false, "OVN Quorvel configuration"},
        {installedElsewhere::schemaInstalled, true, "OVN Quorvel configuration"},
        {installedElsewhere::schemaMissing, false, "Error"},
        {installedElsewhere::schemaDamaged, true, "Error"},
        {installedElsewhere::schemaDescribingNothing, false, "Error"},
    };
    for (const startCase& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.throughPath ? " through PATH" : " through a link"));
        scratchRoot root;
        installedElsewhere installed(QV_WIZARD_PROGRAM, c.schema);
        auto wizard = c.throughPath ? installed.startThroughPath() : installed.startThroughLink();
        ASSERT_TRUE(waitFor([&] { return windowShown(title) || windowShown("Error"); }))
            << wizard->errors();
        EXPECT_TRUE(windowShown(c.shown));
        pressKeysOn(c.shown, {{WXK_ESCAPE, wxMOD_NONE}});
        EXPECT_EQ(wizard->exitCode(), c.schema == installedElsewhere::schemaInstalled ? 0 : 1)
            << wizard->errors();
        EXPECT_FALSE(windowShown(title));
        EXPECT_FALSE(exists(configurationFile(root))) << "nothing is written";
    }
}

// Where the program's own path cannot be read as text, the box says which path and why, with
// each byte that is no text as an octal escape; a path that cannot be read at all is named as
// such.
TEST(guiStartup, anUnknownProgramFolderIsExplained) {
    const wxString consequence = ", so neither its schema file nor sc can be found there.";
    const std::pair<std::string, wxString> cases[] = {
        {"", "The folder of this program cannot be found (/proc/self/exe gives no usable path)" +
                 consequence},
        {"/opt/caf\xE9/bin/qv_configuration_wizard",
         "The folder of this program cannot be used: the program lies at "
         "/opt/caf\\351/bin/qv_configuration_wizard, a path that is not valid UTF-8 text" +
             consequence + " Install the programs in a folder whose path is UTF-8."},
        {"/opt/\xC3\xA9t\xC3/bin/qv_service_configurator",
         wxString::FromUTF8("The folder of this program cannot be used: the program lies at "
                            "/opt/\xC3\xA9t\\303/bin/qv_service_configurator, a path that is not "
                            "valid UTF-8 text") +
             consequence + " Install the programs in a folder whose path is UTF-8."},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(whyNoProgramDirectory(path), message);
    }
}
