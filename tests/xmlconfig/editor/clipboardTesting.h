#pragma once

// The real X clipboard of the test program's own display, read and written by an outside client
// (xclip), and the editor's context menus driven as the user drives them.

#include "editorTesting.h"
#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"

#include <memory>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/sstream.h>
#include <wx/uiaction.h>

class clipboardFixture : public editorFixture {
protected:
    // What an outside client reads from the clipboard, asking for the target. Events keep
    // flowing meanwhile: the editor may be the owner that has to answer.
    std::string outsideRead(const char* target = "UTF8_STRING") {
        childProcess reader({"/usr/bin/xclip", "-o", "-selection", "clipboard", "-t", target},
                            folder.path());
        EXPECT_TRUE(guiTest::pumpUntil([&] { return reader.ended(); }));
        return reader.output();
    }

    // Puts the text on the clipboard from an outside client that offers it only as the target.
    void outsideWrite(const std::string& text, const char* target = "UTF8_STRING") {
        folder.write("clip.txt", text);
        childProcess writer(
            {"/usr/bin/xclip", "-i", "-selection", "clipboard", "-t", target, folder / "clip.txt"},
            folder.path());
        ASSERT_TRUE(guiTest::pumpUntil([&] { return writer.ended(); }));
        // The client stays in the background as the owner, and may take over only a moment after
        // its first process has ended.
        ASSERT_TRUE(guiTest::pumpUntil([&] { return outsideRead(target) == text; }));
    }

    // The entries of the item's context menu as it opens (which reads the clipboard), a disabled
    // one written in brackets.
    std::vector<std::string> menuOf(wxTreeItemId target) {
        std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(target));
        std::vector<std::string> entries;
        if (!menu) {
            return entries;
        }
        for (wxMenuItem* entry : menu->GetMenuItems()) {
            std::string label = entry->GetItemLabelText().utf8_string();
            entries.push_back(entry->IsEnabled() ? label : "[" + label + "]");
        }
        return entries;
    }

    // Opens the item's context menu and chooses the entry, as the tests of the other tree
    // commands do; false, and nothing run, when the entry is missing or disabled.
    bool command(wxTreeItemId target, const std::string& entry) {
        std::unique_ptr<wxMenu> menu(dialog->buildItemMenu(target));
        if (!menu) {
            return false;
        }
        for (wxMenuItem* i : menu->GetMenuItems()) {
            if (i->GetItemLabelText().utf8_string() == entry && i->IsEnabled()) {
                wxCommandEvent chosen(wxEVT_MENU, i->GetId());
                dialog->ProcessWindowEvent(chosen);
                return true;
            }
        }
        return false;
    }
    bool command(const std::string& label, const std::string& entry) {
        return command(item(label), entry);
    }

    // Right-clicks the point of the window with the real mouse and chooses the entry of the menu
    // that pops up with the keyboard, which moves over the enabled entries only. False when no
    // menu opened or it had no such enabled entry (it is then closed with Escape).
    bool rightClickAndChoose(wxWindow* window, wxPoint point, const std::string& entry) {
        bool opened = false, found = false;
        auto onOpen = [&](wxMenuEvent& event) {
            opened = true;
            int downs = 0;
            for (wxMenuItem* i : event.GetMenu()->GetMenuItems()) {
                downs += i->IsEnabled() ? 1 : 0;
                if (i->IsEnabled() && i->GetItemLabelText().utf8_string() == entry) {
                    found = true;
                    break;
                }
            }
            // The keys go to the menu once it holds the keyboard, after this event.
            wxTheApp->CallAfter([downs, chosen = found] {
                wxUIActionSimulator keys;
                for (int i = 0; chosen && i < downs; ++i) {
                    keys.Char(WXK_DOWN);
                }
                keys.Char(chosen ? WXK_RETURN : WXK_ESCAPE);
            });
        };
        window->Bind(wxEVT_MENU_OPEN, onOpen);
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(point));
        guiTest::pumpEvents();
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        guiTest::pumpUntil([&] { return opened; });
        guiTest::pumpEvents();
        window->Unbind(wxEVT_MENU_OPEN, onOpen);
        return opened && found;
    }

    // Opens the dialog where the real mouse can reach it.
    void openOnScreen(const std::string& schemaText, const std::string& configText) {
        open(schemaText, configText);
        dialog->Move(0, 0);
        dialog->Raise();
        ASSERT_TRUE(guiTest::pumpUntil([&] { return dialog->IsShownOnScreen(); }));
    }

    // The configuration as it would be saved.
    std::string savedText() const {
        wxStringOutputStream out;
        config.Save(out, 2);
        return out.GetString().utf8_string();
    }

    // The label of a property row on the shown panel.
    wxStaticText* propertyLabel(const std::string& text) const {
        for (wxWindow* w : panelWindows()) {
            auto* label = dynamic_cast<wxStaticText*>(w);
            if (label != nullptr && label->GetLabelText().utf8_string() == text) {
                return label;
            }
        }
        ADD_FAILURE() << "no label " << text;
        return nullptr;
    }

    scratchFolder folder;
};
