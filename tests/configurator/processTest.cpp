// The real qv_service_configurator started as a user starts it, by its path: it finds its schema
// and its sc beside that path and its version file beside the program file.

#include "configuratorTesting.h"
#include "tests/fixtures/childProcess.h"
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
    // The program file linked into the program folder, where it finds the folder's schema and sc;
    // its version file lies beside the program file itself. A copy has no version file beside it.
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

TEST_F(programProcess, escapeLeavesTheFileAsItWasAndEndsWithZero) {
    const std::string original = mailConfiguration("server='mail.example.org'");
    writeConfiguration(original);
    auto editor = start();
    ASSERT_TRUE(waitFor([] { return windowShown(editorTitle); })) << editor->errors();
    EXPECT_TRUE(pressUntilClosed(WXK_ESCAPE, editorTitle));
    EXPECT_EQ(editor->exitCode(), 0) << editor->errors();
    EXPECT_EQ(configuration(), original);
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
