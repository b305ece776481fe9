#pragma once

// A dialog of the editor opened over a schema and a configuration of the test's own, with helpers
// that find tree items and panel windows by their texts and press buttons as a click does.

#include "tests/fixtures/guiTesting.h"
#include "tests/fixtures/messageBoxExpectation.h"
#include "tests/xmlconfig/xmlText.h"
#include "xmlconfig/editor/propertyControls.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/button.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// The text without the line breaks at its end.
inline std::string stripped(std::string text) {
    return text.substr(0, text.find_last_not_of('\n') + 1);
}

// The editor's error box with this caption and text, answered with OK.
inline expectBox errorBox(const char* caption, const std::string& message) {
    return expectBox(caption, wxString::FromUTF8(message), wxOK, wxID_OK, wxICON_ERROR);
}

class editorFixture : public testing::Test {
protected:
    void open(const std::string& schemaText, const std::string& configText,
              varSubstitution* host = nullptr, actionHandlerClosure* handler = nullptr) {
        ASSERT_TRUE(parseXml(schema, schemaText));
        ASSERT_TRUE(parseXml(config, configText));
        dialog = new xmlConfiguratorDialog(schema.GetRoot(), &config, handler, host);
        dialog->Show();
        guiTest::pumpEvents();
    }

    wxTreeCtrl* tree() const { return dialog->configurationTree(); }

    // The first item, depth first, whose label is the text; invalid when there is none.
    wxTreeItemId item(const std::string& label, wxTreeCtrl* in = nullptr) const {
        wxTreeCtrl* t = in ? in : tree();
        return find(t, t->GetRootItem(), wxString::FromUTF8(label));
    }

    std::vector<std::string> childLabels(wxTreeItemId parent, wxTreeCtrl* in = nullptr) const {
        wxTreeCtrl* t = in ? in : tree();
        std::vector<std::string> labels;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(parent, cookie); c.IsOk();
             c = t->GetNextChild(parent, cookie)) {
            labels.push_back(t->GetItemText(c).utf8_string());
        }
        return labels;
    }

    // Selects as a click does; true when the selection moved there.
    bool select(wxTreeItemId target) {
        tree()->SelectItem(target);
        return tree()->GetSelection() == target;
    }
    bool select(const std::string& label) {
        wxTreeItemId found = item(label);
        EXPECT_TRUE(found.IsOk()) << label;
        return found.IsOk() && select(found);
    }

    // The windows of the shown panel, in the order they were made (which is the panel's order
    // from top to bottom), described as "kind:text".
    std::vector<std::string> panel() const {
        std::vector<std::string> described;
        for (wxWindow* w : panelWindows()) {
            described.push_back(describe(w));
        }
        return described;
    }

    std::vector<wxWindow*> panelWindows() const {
        std::vector<wxWindow*> windows;
        for (wxWindow* w : dialog->panelWindow()->GetChildren()) {
            windows.push_back(w);
        }
        return windows;
    }

    // The control that follows a property's label.
    template <class T> T* control(const std::string& label) const {
        std::vector<wxWindow*> windows = panelWindows();
        for (size_t i = 0; i + 1 < windows.size(); ++i) {
            auto* text = dynamic_cast<wxStaticText*>(windows[i]);
            if (text && text->GetLabelText().utf8_string() == label) {
                T* found = dynamic_cast<T*>(windows[i + 1]);
                EXPECT_NE(nullptr, found) << label;
                return found;
            }
        }
        ADD_FAILURE() << "no row labelled " << label;
        return nullptr;
    }

    template <class T> std::vector<T*> all() const {
        std::vector<T*> found;
        for (wxWindow* w : panelWindows()) {
            if (T* t = dynamic_cast<T*>(w)) {
                found.push_back(t);
            }
        }
        return found;
    }

    // A button by its label; OK and Cancel by their ids, as their stock labels carry mnemonics.
    wxButton* button(const std::string& label) const {
        int id = label == "OK" ? wxID_OK : label == "Cancel" ? wxID_CANCEL : wxID_ANY;
        std::vector<wxWindow*> windows = panelWindows();
        windows.insert(windows.end(), dialog->GetChildren().begin(), dialog->GetChildren().end());
        for (wxWindow* w : windows) {
            auto* b = dynamic_cast<wxButton*>(w);
            if (b &&
                (id != wxID_ANY ? b->GetId() == id : b->GetLabelText().utf8_string() == label)) {
                return b;
            }
        }
        ADD_FAILURE() << "no button " << label;
        return nullptr;
    }

    // Chooses an entry of the shown panel's choice tree.
    void choose(const std::string& label) {
        wxTreeCtrl* choices = dialog->shownChoiceTree();
        ASSERT_NE(nullptr, choices);
        wxTreeItemId entry = item(label, choices);
        ASSERT_TRUE(entry.IsOk()) << label;
        choices->SelectItem(entry);
    }

    std::string attribute(wxXmlNode* element, const char* name) const {
        wxString value;
        return element->GetAttribute(name, &value) ? value.utf8_string() : "(absent)";
    }

    std::string configText() const { return xmlText(config); }

    wxXmlDocument schema;
    wxXmlDocument config;
    xmlConfiguratorDialog* dialog = nullptr;

private:
    static wxTreeItemId find(wxTreeCtrl* t, wxTreeItemId from, const wxString& label) {
        if (!from.IsOk() || t->GetItemText(from) == label) {
            return from;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = t->GetFirstChild(from, cookie); c.IsOk();
             c = t->GetNextChild(from, cookie)) {
            wxTreeItemId found = find(t, c, label);
            if (found.IsOk()) {
                return found;
            }
        }
        return wxTreeItemId();
    }

    static std::string describe(wxWindow* w) {
        auto* control = dynamic_cast<wxControl*>(w);
        std::string text = (control ? control->GetLabelText() : w->GetLabel()).utf8_string();
        std::string state = w->IsEnabled() ? "" : "disabled ";
        if (dynamic_cast<wxStaticLine*>(w)) {
            return "line";
        }
        if (dynamic_cast<wxStaticText*>(w)) {
            return state + "text:" + text;
        }
        if (dynamic_cast<xmlTextCtrl*>(w)) {
            return "edit";
        }
        if (dynamic_cast<xmlComboBox*>(w)) {
            return "combo";
        }
        if (dynamic_cast<xmlCheckBox*>(w)) {
            return "check";
        }
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
            return "comment:" + t->GetValue().utf8_string();
        }
        if (dynamic_cast<wxTreeCtrl*>(w)) {
            return "choices";
        }
        if (dynamic_cast<wxButton*>(w)) {
            return "button:" + text;
        }
        return "other";
    }
};
