// The real qv_service_configurator started as a user starts it: it finds its schema, its sc and its
// version file beside its program file, whatever link or search path led to it.

#include "configuratorTesting.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/installedElsewhere.h"
#include "tests/fixtures/screenWindows.h"

#include <filesystem>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

namespace {

// The version file the build wrote holds the project's version without a line break.
const std::string editorTitle = "Quorvel service configuration " QV_PROJECT_VERSION;

// A key pressed as a user presses it, with the mouse on the window (without a window manager the
// keyboard goes to the window under the mouse), until the window is gone.
bool pressUntilClosed(int key, const std::string& title) {
    // The simulated mouse takes the screen's scale from a shown window of this process: one off
    // the screen.
    auto* measure = new wxFrame(nullptr, wxID_ANY, "", wxPoint(-100, -100), wxSize(1, 1));
    measure->Show();
    bool closed = waitFor([&] {
        wxRect area = windowArea(title);
        if (area.IsEmpty()) {
            return true;
        }
        wxUIActionSimulator user;
        user.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
        user.Char(key);
        return false;
    });
    measure->Destroy();
    return closed;
}

class programProcess : public configuratorFixture {
protected:
    // The program file linked into the program folder runs with the schema, sc and version file
    // of the build; a copy there runs with the folder's schema and sc, and without a version file.
    std::unique_ptr<childProcess> start(bool copied = false) {
        std::string path = program.path() + "/qv_service_configurator";
        if (copied) {
            std::filesystem::copy_file(QV_CONFIGURATOR_PROGRAM, path);
        } else {
            EXPECT_EQ(::symlink(QV_CONFIGURATOR_PROGRAM, path.c_str()), 0);
        }
        return std::make_unique<childProcess>(std::vector<std::string>{path}, root.path());
    }
};

} // namespace

// Linked, it shows the version of the file beside the program file; a copy runs the sc beside it,
// which Escape must not start.
TEST_F(programProcess, escapeLeavesTheFileAsItWasAndEndsWithZero) {
    const std::string original = mailConfiguration("server='mail.example.org'");
    writeConfiguration(original);
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "a copy" : "a link");
        const std::string title = copied ? "Quorvel service configuration " : editorTitle;
        auto editor = start(copied);
        ASSERT_TRUE(waitFor([&] { return windowShown(title); })) << editor->errors();
        EXPECT_TRUE(pressUntilClosed(WXK_ESCAPE, title));
        EXPECT_EQ(editor->exitCode(), 0) << editor->errors();
        EXPECT_EQ(configuration(), original);
        std::filesystem::remove(program.path() + "/qv_service_configurator");
    }
    EXPECT_TRUE(program.scCalls().empty());
}

TEST_F(programProcess, withoutAVersionFileTheTitleHasNoVersion) {
    writeConfiguration(mailConfiguration("server='mail.example.org'"));
    auto editor = start(true);
    ASSERT_TRUE(waitFor([] { return windowShown("Quorvel service configuration "); }))
        << editor->errors();
    EXPECT_TRUE(pressUntilClosed(WXK_ESCAPE, "Quorvel service configuration "));
    EXPECT_EQ(editor->exitCode(), 0) << editor->errors();
}

TEST_F(programProcess, withoutAConfigurationItSaysSoAndEndsWithOne) {
    auto editor = start();
    ASSERT_TRUE(waitFor([] { return windowShown("Error"); })) << editor->errors();
    EXPECT_TRUE(pressUntilClosed(WXK_RETURN, "Error"));
    EXPECT_EQ(editor->exitCode(), 1) << editor->errors();
    EXPECT_FALSE(windowShown(editorTitle));
}

// Started through a link in another folder, or by its bare name through PATH, from a folder that
// holds a decoy schema and a decoy sc, the editor uses the schema beside its program file and
// makes the service reload with the sc there; the decoys are never touched.
TEST_F(programProcess, foundThroughALinkOrPathItUsesOnlyTheFilesBesideItsProgramFile) {
    writeConfiguration(mailConfiguration("sysid='studio' recipient='ops@example.org' "
                                         "sender='qv@example.org' server='mail.example.org'"));
    const std::string title = "Quorvel service configuration ";
    for (bool throughPath : {false, true}) {
        SCOPED_TRACE(throughPath ? "through PATH" : "through a link");
        installedElsewhere installed(QV_CONFIGURATOR_PROGRAM);
        auto editor = throughPath ? installed.startThroughPath() : installed.startThroughLink();
        ASSERT_TRUE(waitFor([&] { return windowShown(title) || windowShown("Error"); }))
            << editor->errors();
        ASSERT_TRUE(windowShown(title)) << "the program read another schema";
        pressKeysOn(title,
                    {{WXK_TAB, wxMOD_SHIFT}, {WXK_TAB, wxMOD_SHIFT}, {WXK_SPACE, wxMOD_NONE}});
        EXPECT_EQ(editor->exitCode(), 0) << editor->errors();
        ASSERT_TRUE(waitFor([&] { return !installed.scCalls().empty(); }));
        EXPECT_EQ(installed.scCalls(),
                  std::vector<std::string>{"control Quorvel paramchange|" + root.path()});
        EXPECT_FALSE(installed.decoyScRan());
    }
}

// Without a usable schema beside its program file, the "Error" box comes before the editor, and
// the program ends with 1; the decoy schema of the current folder is not taken instead.
TEST_F(programProcess, withoutItsOwnSchemaItSaysSoBeforeTheEditor) {
    writeConfiguration(mailConfiguration("server='mail.example.org'"));
    const std::string title = "Quorvel service configuration ";
    for (auto schema : {installedElsewhere::schemaMissing, installedElsewhere::schemaDamaged}) {
        for (bool throughPath : {false, true}) {
            SCOPED_TRACE(throughPath ? "through PATH" : "through a link");
            installedElsewhere installed(QV_CONFIGURATOR_PROGRAM, schema);
            auto editor = throughPath ? installed.startThroughPath() : installed.startThroughLink();
            ASSERT_TRUE(waitFor([&] { return windowShown(title) || windowShown("Error"); }))
                << editor->errors();
            EXPECT_FALSE(windowShown(title));
            EXPECT_TRUE(pressUntilClosed(WXK_RETURN, "Error"));
            EXPECT_EQ(editor->exitCode(), 1) << editor->errors();
        }
    }
}
