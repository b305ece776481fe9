#pragma once

// What the editor program's tests share: a QV_ROOT and a program folder of their own, the
// program's run in this process, and its editor dialog driven with the editor's test helpers.

#include "configurator/qvServiceConfiguratorApp.h"
#include "tests/fixtures/messageBoxExpectation.h"
#include "tests/fixtures/programFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/xmlconfig/editor/editorTesting.h"

#include <functional>
#include <string>

// A mail configuration of the shipped schema with one monitored directory.
inline std::string mailConfiguration(const std::string& attributes,
                                     const std::string& monitorDir = "/tmp") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qv-config " + attributes +
           ">\n  <monitor name=\"Studio A\" dir=\"" + monitorDir +
           "\" enable_monitoring=\"true\" check_silence=\"true\" silence_interval=\"60\"/>\n"
           "</qv-config>\n";
}

// The program's run in this process, and its editor dialog driven with the helpers of
// editorFixture.
class configuratorDriver : public editorFixture {
public:
    // The next editor dialog that the program opens runs `drive` in its modal loop, with the
    // helpers of editorFixture acting on it; `drive` ends it (OK or Cancel).
    void whenEditing(std::function<void()> drive) {
        guiTest::driveNextModal<xmlConfiguratorDialog>([this, drive](xmlConfiguratorDialog& shown) {
            dialog = &shown;
            guiTest::pumpEvents();
            drive();
            dialog = nullptr;
        });
    }

    // The program's run, as main runs it; its exit code.
    int run() { return wxGetApp().OnRun(); }

    // A text property of the shown panel, by its label.
    wxString field(const std::string& label) const {
        return control<xmlTextCtrl>(label)->GetValue();
    }
    void type(const std::string& label, const std::string& value) const {
        control<xmlTextCtrl>(label)->ChangeValue(wxString::FromUTF8(value));
    }

    using editorFixture::button;
    using editorFixture::select;
};

// A run with a QV_ROOT and a program folder of the test's own.
class configuratorFixture : public configuratorDriver {
protected:
    std::string configurationPath() const { return root / "etc/Quorvel/qv.xml"; }
    void writeConfiguration(const std::string& text) const {
        root.write("etc/Quorvel/qv.xml", text);
    }
    std::string configuration() const { return scratchRoot::readAll(configurationPath()); }

    scratchRoot root;
    programFolder program;
};
