// A save that fails is never silent: the user is told why, the old file stays as it was, and the
// edits come back in the editor. A user who may not write qv.xml is told so before editing.

#include "configuratorTesting.h"
#include "tests/fixtures/saveFaults.h"
#include "tests/fixtures/writeDenied.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

const std::string configured =
    mailConfiguration("recipient=\"ops@example.org\" sender=\"qv@example.org\" "
                      "server=\"mail.example.org\"");

std::string notSaved(const std::string& path, const std::string& reason) {
    return "The configuration could not be saved to " + path + ": " + reason +
           ".\nThe file is as it was. Your changes are shown again in the editor: save them "
           "with OK there, or give them up with Cancel.";
}

} // namespace

// The fault strikes while the user edits: OK tells why the save failed and shows the edits again,
// and Cancel then ends the program with the old file intact and no reload.
TEST_F(configuratorFixture, aFailedSaveSaysWhyAndKeepsTheOldFileAndTheEdits) {
    for (const saveFault& fault : saveFaults()) {
        SCOPED_TRACE(fault.name);
        {
            scratchRoot trial;
            if (!fault.arrange(trial.path())) {
                std::cout << "[  NOTE    ] " << fault.name << ": not tried, " << fault.untried
                          << "\n";
                continue;
            }
        }
        scratchRoot caseRoot;
        const std::string path = caseRoot / "etc/Quorvel/qv.xml";
        caseRoot.write("etc/Quorvel/qv.xml", configured);
        std::shared_ptr<void> keptUp;
        bool hadOldFile = false;
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            type("SMTP server", "relay.example.org");
            std::filesystem::remove_all(caseRoot / "etc");
            keptUp = fault.arrange(caseRoot.path());
            std::error_code ignored;
            hadOldFile = std::filesystem::is_regular_file(path, ignored);
            guiTest::click(button("OK"));
        });
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            EXPECT_EQ(field("SMTP server"), "relay.example.org");
            guiTest::click(button("Cancel"));
        });
        int exitCode = -1;
        wxTEST_DIALOG(exitCode = run(),
                      expectBox("Error", notSaved(path, fault.reasonBelow(caseRoot.path()))));
        EXPECT_EQ(exitCode, 0);
        if (hadOldFile) {
            EXPECT_EQ(scratchRoot::readAll(path), "old");
        }
        keptUp.reset();
        guiTest::pumpEvents();
        EXPECT_TRUE(program.scCalls().empty());
    }
}

// Without the right to write in the configuration's folder the user learns it before the editor
// opens, and may still look and send test e-mails.
TEST_F(configuratorFixture, aUserWhoMayNotWriteIsToldBeforeEditing) {
    writeConfiguration(configured);
    ::chmod(root.path().c_str(), 0755);
    writeDenied denied(root / "etc/Quorvel");
    bool warned = false;
    whenEditing([&] {
        warned = true;
        guiTest::click(button("Cancel"));
    });
    int exitCode = -1;
    wxTEST_DIALOG(
        exitCode = run(),
        expectBox("Warning", "You may not change the configuration file " + configurationPath() +
                                 ": there is no permission to write in the folder " +
                                 root / "etc/Quorvel" +
                                 " (Permission denied).\nYou can look through the configuration "
                                 "and send test e-mails, but your changes cannot be saved. To "
                                 "change it, start the editor as a user who may write in that "
                                 "folder."));
    EXPECT_TRUE(warned);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(configuration(), configured);
}

// A field that would leave a file that neither the editor nor the service loads (a character XML
// cannot carry, or a text longer than the loader reads, pasted by mistake) is not saved: the
// refusal names the field's attribute, and the old file and the edits stay.
TEST_F(configuratorFixture, aFieldThatWouldNotLoadAgainIsNamedAndNotSaved) {
    struct fieldCase {
        const char* name;
        std::string value;
        const char* reason;
    };
    const fieldCase cases[] = {
        {"a character that XML cannot carry", "relay\x1b.example.org",
         "the attribute \"server\" of a \"qv-config\" element holds the character U+001B, which "
         "an XML file cannot carry"},
        {"longer than the loader reads", std::string(16385, 'r'),
         "the attribute \"server\" of a \"qv-config\" element makes its tag longer than 16384 "
         "bytes, which the programs do not load"},
    };
    for (const fieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfiguration(configured);
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            type("SMTP server", c.value);
            guiTest::click(button("OK"));
        });
        whenEditing([&] {
            ASSERT_TRUE(select("Quorvel service"));
            EXPECT_EQ(field("SMTP server"), wxString::FromUTF8(c.value));
            guiTest::click(button("Cancel"));
        });
        int exitCode = -1;
        wxTEST_DIALOG(exitCode = run(),
                      expectBox("Error", notSaved(configurationPath(), c.reason)));
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(configuration(), configured);
        guiTest::pumpEvents();
        EXPECT_TRUE(program.scCalls().empty());
    }
}

// After a refused save the editor comes back where the user left it, as large as it was: where it
// opened, or where the user moved it and to the size the user gave it.
TEST_F(configuratorFixture, afterARefusedSaveTheEditorReopensWhereItWas) {
    struct placementCase {
        const char* name;
        wxPoint moved;
        wxSize enlarged;
    };
    const placementCase cases[] = {
        {"left where it opened", wxPoint(0, 0), wxSize(0, 0)},
        {"moved and enlarged", wxPoint(-37, 53), wxSize(41, 29)},
    };
    for (const placementCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfiguration(configured);
        wxRect left, reopened;
        whenEditing([&] {
            wxRect target(dialog->GetPosition() + c.moved, dialog->GetSize() + c.enlarged);
            dialog->SetSize(target);
            EXPECT_TRUE(guiTest::pumpUntil([&] { return dialog->GetScreenRect() == target; }));
            left = dialog->GetScreenRect();
            ASSERT_TRUE(select("Quorvel service"));
            type("SMTP server", "relay\x1b.example.org");
            guiTest::click(button("OK"));
        });
        whenEditing([&] {
            guiTest::pumpEvents();
            reopened = dialog->GetScreenRect();
            guiTest::click(button("Cancel"));
        });
        wxTEST_DIALOG(run(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the refusal"));
        EXPECT_EQ(reopened, left);
    }
}
