/*
 * Gives GTK's accessibility objects the names, descriptions and usability that the toolkit leaves
 * unset. Each GTK, ATK or GLib function is looked up by name where it is used, and each step does
 * nothing when that lookup or a widget gives null, so the same calls run where the toolkit is not
 * GTK.
 */
#include "support/gtk/screenReaderNames.h"

#include "support/gtk/cellUsability.h"
#include "support/gtk/gtkFunction.h"

#include <wx/dataview.h>
#include <wx/stattext.h>

namespace {

// The widget that takes the keyboard focus: a text control's entry or text view, not the frame
// around it.
void* focusWidget(wxWindow* window) {
#ifdef __WXGTK__
    return window->GetConnectWidget();
#else
    (void)window;
    return nullptr;
#endif
}

// Null when there is no widget or the function is not loaded, so callers can pass its result
// straight to setName, which then does nothing.
void* accessibleOf(void* widget) {
    auto accessible = gtkFunction<void* (*)(void*)>("gtk_widget_get_accessible");
    return widget != nullptr && accessible != nullptr ? accessible(widget) : nullptr;
}

void setName(void* object, const wxString& name) {
    auto set = gtkFunction<void (*)(void*, const char*)>("atk_object_set_name");
    if (object != nullptr && set != nullptr) {
        set(object, name.utf8_str());
    }
}

void setDescription(void* object, const wxString& description) {
    auto set = gtkFunction<void (*)(void*, const char*)>("atk_object_set_description");
    if (object != nullptr && set != nullptr) {
        set(object, description.utf8_str());
    }
}

// Handler of GTK's "editing-started": its second argument is the field just opened, and its last
// is the UTF-8 copy of the name made when the handler was connected.
void onTypingStarted(void*, void* field, const char*, void* name) {
    setName(accessibleOf(field), wxString::FromUTF8(static_cast<const char*>(name)));
}

// Frees that copy with g_free when the handler is dropped, since g_strdup made it.
void releaseName(void* name, void*) {
    if (auto release = gtkFunction<void (*)(void*)>("g_free")) {
        release(name);
    }
}

} // namespace

// Trailing white space goes before and after the colon: "Server :  " becomes "Server :", then
// "Server ", then "Server". Only one trailing colon is dropped.
wxString spokenLabel(const wxString& label) {
    wxString spoken = label;
    spoken.Trim();
    if (spoken.EndsWith(":")) {
        spoken.RemoveLast().Trim();
    }
    return spoken;
}

void setScreenReaderName(wxWindow* window, const wxString& name) {
    // A combo box is heard as a whole and, once its entry has the focus, as that entry.
    void* focused = focusWidget(window);
    setName(accessibleOf(focused), name);
    // When the focus widget is the window's own handle, it was named just above and is not named
    // twice.
    if (window->GetHandle() != focused) {
        setName(accessibleOf(window->GetHandle()), name);
    }
}

void nameAfterLabel(wxWindow* control, wxStaticText* label) {
    setScreenReaderName(control, spokenLabel(label->GetLabelText()));
    auto tie = gtkFunction<void (*)(void*, void*)>("gtk_label_set_mnemonic_widget");
    if (tie != nullptr) {
        // Tied to the focus widget rather than the outer handle, so the label points to the part
        // that takes the keys.
        tie(label->GetHandle(), focusWidget(control));
    }
}

void setScreenReaderCell(wxDataViewCtrl* list, unsigned row, unsigned column, const wxString& name,
                         const wxString& description, bool usable) {
#ifdef __WXGTK__
    auto cellAt = gtkFunction<void* (*)(void*, int, int)>("atk_table_ref_at");
    auto release = gtkFunction<void (*)(void*)>("g_object_unref");
    void* table = accessibleOf(list->GtkGetTreeView());
    if (table == nullptr || cellAt == nullptr || release == nullptr) {
        return;
    }
    // The cell comes with a reference of its own, dropped by the release below once the cell is
    // marked.
    void* cell = cellAt(table, static_cast<int>(row), static_cast<int>(column));
    if (cell != nullptr) {
        if (!name.empty()) {
            setName(cell, name);
        }
        setDescription(cell, description);
        setCellUsable(cell, usable);
        release(cell);
    }
#else
    (void)list, (void)row, (void)column, (void)name, (void)description, (void)usable;
#endif
}

void nameTypingFields(wxDataViewRenderer& renderer, const wxString& name) {
#ifdef __WXGTK__
    auto copy = gtkFunction<void* (*)(const char*)>("g_strdup");
    auto connect = gtkFunction<unsigned long (*)(void*, const char*, void*, void*, void*, int)>(
        "g_signal_connect_data");
    if (copy != nullptr && connect != nullptr) {
        // The renderer keeps the name as long as it lives.
        connect(renderer.GetGtkHandle(), "editing-started",
                reinterpret_cast<void*>(onTypingStarted), copy(name.utf8_str()),
                reinterpret_cast<void*>(releaseName), 0);
    }
#else
    (void)renderer, (void)name;
#endif
}
