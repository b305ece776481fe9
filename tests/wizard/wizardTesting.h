#pragma once

// What the wizard's tests share: a program folder of their own, a wizard opened as the program
// opens it, and its buttons pressed as a user presses them.

#include "tests/fixtures/guiTesting.h"
#include "tests/fixtures/messageBoxExpectation.h"
#include "tests/fixtures/programFolder.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "wizard/directoriesPage.h"
#include "wizard/mailConfigPage.h"
#include "wizard/qvConfigWizard.h"
#include "wizard/saverPage.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

// A wizard opened as the program opens it (modeless, on its first page), with its buttons.
class wizardDriver {
public:
    wizardDriver() : window(new qvConfigWizard) {
        window->ShowPage(window->getFirstPage(), true);
        window->Show();
        guiTest::pumpEvents();
    }
    ~wizardDriver() {
        if (window) {
            window->Destroy();
            guiTest::pumpEvents();
        }
    }
    wizardDriver(const wizardDriver&) = delete;
    wizardDriver& operator=(const wizardDriver&) = delete;

    // Null once the wizard has destroyed itself.
    qvConfigWizard* wizard() const { return window.get(); }
    bool ended() {
        guiTest::pumpEvents();
        return !window;
    }

    wxWizardPage* greeting() const { return window->getFirstPage(); }
    mailConfigPage& mail() const { return page<mailConfigPage>(1); }
    directoriesPage& dirs() const { return page<directoriesPage>(2); }
    saverPage& saver() const { return page<saverPage>(3); }
    wxWizardPage* last() const { return saver().GetNext(); }
    wxWizardPage* current() const { return window->GetCurrentPage(); }

    // The wizard's own buttons: wxID_FORWARD (Next, or Finish), wxID_BACKWARD, wxID_CANCEL.
    wxButton* button(int id) const { return dynamic_cast<wxButton*>(window->FindWindow(id)); }
    void press(int id) { clickAndSettle(button(id)); }
    void next() { press(wxID_FORWARD); }
    void back() { press(wxID_BACKWARD); }
    void cancel() { press(wxID_CANCEL); }
    // What the window manager does when the user clicks the window's close box.
    void closeBox() {
        window->Close();
        guiTest::pumpEvents();
    }
    void testEmail() { clickAndSettle(dynamic_cast<wxButton*>(saver().FindWindow(1))); }

    // Mail settings that pass the page's checks.
    void fillMail(const std::string& server, const std::string& recipient = "ops@example.org") {
        mailConfigPage& page = mail();
        page.sysidText->SetValue("studio");
        page.recipientText->SetValue(recipient);
        page.senderText->SetValue("qv@example.org");
        page.serverText->SetValue(server);
    }

    // From the greeting to the page of folders, with mail settings that pass.
    void goToDirectories() {
        next();
        fillMail("mail.example.org");
        next();
        EXPECT_EQ(current(), &dirs());
    }

    // A root chosen with "Choose..." in the real directory dialog, given as the bytes of its path.
    void chooseRoot(const std::string& path) {
        guiTest::driveNextModal<wxDirDialog>(
            [path](wxDirDialog& dialog) { guiTest::chooseDirectory(dialog, path); });
        guiTest::click(dynamic_cast<wxButton*>(dirs().FindWindow(1)));
    }

    // Opens the row's minutes on the directories page for typing with Enter, as a keyboard user
    // does, and types the text without ending the typing.
    void typeMinutes(std::size_t row, const std::string& text) {
        wxDataViewCtrl* list = dirs().channelView;
        list->SetFocus();
        ASSERT_TRUE(guiTest::pumpUntil([&] { return wxWindow::FindFocus() == list; }));
        list->SetCurrentItem(
            static_cast<wxDataViewVirtualListModel*>(list->GetModel())->GetItem(unsigned(row)));
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        for (char c : text) {
            keys.Char(c);
        }
        ASSERT_TRUE(guiTest::pumpUntil([&] { return guiTest::focusedFieldText(*window) == text; }));
    }

    // Moves the selection of the list on the directories page to the row with the arrow keys, a
    // key at a time, as a keyboard user does.
    void selectRowWithKeys(std::size_t row) {
        wxDataViewCtrl* list = dirs().channelView;
        list->SetFocus();
        ASSERT_TRUE(guiTest::pumpUntil([&] { return wxWindow::FindFocus() == list; }));
        auto* model = static_cast<wxDataViewVirtualListModel*>(list->GetModel());
        auto current = [&] {
            const wxDataViewItem item = list->GetCurrentItem();
            return item.IsOk() ? static_cast<long>(model->GetRow(item)) : -1L;
        };
        while (current() != static_cast<long>(row)) {
            const long before = current();
            wxUIActionSimulator().Char(before < static_cast<long>(row) ? WXK_DOWN : WXK_UP);
            ASSERT_TRUE(guiTest::pumpUntil([&] { return current() != before; }));
        }
    }

    // From the greeting to the saver page with the mail settings given and the rows as they are.
    void goToSaver(const std::string& server = "mail.example.org") {
        next();
        fillMail(server);
        next();
        next();
        EXPECT_EQ(current(), &saver());
    }

private:
    template <class T> T& page(int steps) const {
        wxWizardPage* found = window->getFirstPage();
        for (int i = 0; i < steps; ++i) {
            found = found->GetNext();
        }
        return *dynamic_cast<T*>(found);
    }

    // A click and what it leaves pending.
    static void clickAndSettle(wxButton* button) {
        guiTest::click(button);
        guiTest::pumpEvents();
    }

    wxWeakRef<qvConfigWizard> window;
};

// A station of one channel that logger.ini names below the root, as a recorder leaves it, so that
// a commit has a folder to watch (without one it asks first).
inline void writeStation(const scratchRoot& root) {
    root.makeDirectories("recordings/station/ch1");
    root.write("etc/logger.ini",
               "[storage paths]\nLocalPath=" + root / "recordings/station" + "\n");
}

// Where the wizard writes: $QV_ROOT/etc/Quorvel/qv.xml.
inline std::string configurationFile(const scratchRoot& root) {
    return root.path() + "/etc/Quorvel/qv.xml";
}

inline bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// One monitor element as the wizard writes it, a line of qv.xml.
inline std::string monitorLine(const std::string& name, const std::string& dir,
                               const std::string& minutes) {
    return "  <monitor name=\"" + name + "\" dir=\"" + dir +
           "\" enable_monitoring=\"true\" check_writable=\"true\" check_silence=\"true\" "
           "silence_interval=\"" +
           minutes + "\" error_log=\"true\" log_periodically=\"false\" log_period=\"" + minutes +
           "\" error_email=\"true\" email_periodically=\"false\" email_period=\"" + minutes +
           "\" ok_reports=\"true\"/>\n";
}
