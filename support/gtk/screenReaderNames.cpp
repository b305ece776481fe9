#include "support/gtk/screenReaderNames.h"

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

} // namespace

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
    if (window->GetHandle() != focused) {
        setName(accessibleOf(window->GetHandle()), name);
    }
}

void nameAfterLabel(wxWindow* control, wxStaticText* label) {
    setScreenReaderName(control, spokenLabel(label->GetLabelText()));
    auto tie = gtkFunction<void (*)(void*, void*)>("gtk_label_set_mnemonic_widget");
    if (tie != nullptr) {
        tie(label->GetHandle(), focusWidget(control));
    }
}

void setScreenReaderCell(wxDataViewCtrl* list, unsigned row, unsigned column, const wxString& name,
                         const wxString& description) {
#ifdef __WXGTK__
    auto cellAt = gtkFunction<void* (*)(void*, int, int)>("atk_table_ref_at");
    auto release = gtkFunction<void (*)(void*)>("g_object_unref");
    void* table = accessibleOf(list->GtkGetTreeView());
    if (table == nullptr || cellAt == nullptr || release == nullptr) {
        return;
    }
    void* cell = cellAt(table, static_cast<int>(row), static_cast<int>(column));
    if (cell != nullptr) {
        if (!name.empty()) {
            setName(cell, name);
        }
        setDescription(cell, description);
        release(cell);
    }
#else
    (void)list, (void)row, (void)column, (void)name, (void)description;
#endif
}
