/*
 * Sets what GTK's accessibility objects tell a screen reader. Each GTK, ATK or GObject function is
 * looked up by name at the call, and nothing is done where a needed lookup, the widget or its
 * accessible object comes back null.
 */
#include "wizard/accessibleText.h"

#include "wizard/gtkFunction.h"

#include <wx/dataview.h>
#include <wx/window.h>

namespace {

void* accessibleOf(void* widget) {
    auto accessible = gtkFunction<void* (*)(void*)>("gtk_widget_get_accessible");
    return accessible == nullptr || widget == nullptr ? nullptr : accessible(widget);
}

} // namespace

void setAccessibleName(wxWindow& control, const wxString& name) {
    auto set = gtkFunction<void (*)(void*, const char*)>("atk_object_set_name");
    if (void* accessible = accessibleOf(control.GetHandle())) {
        if (set != nullptr) {
            set(accessible, name.utf8_str());
        }
    }
}

wxString spokenLabel(const wxString& label) {
    wxString spoken = label;
    spoken.Trim();
    if (spoken.EndsWith(":")) {
        // Trim runs again so that a space before the colon goes too: "Minutes :" becomes "Minutes
        // ", then "Minutes".
        spoken.RemoveLast().Trim();
    }
    return spoken;
}

void describeListCell(wxDataViewCtrl& list, unsigned row, unsigned column, const wxString& name,
                      const wxString& description) {
    auto cellAt = gtkFunction<void* (*)(void*, int, int)>("atk_table_ref_at");
    auto setName = gtkFunction<void (*)(void*, const char*)>("atk_object_set_name");
    auto setDescription = gtkFunction<void (*)(void*, const char*)>("atk_object_set_description");
    auto release = gtkFunction<void (*)(void*)>("g_object_unref");
    void* table = accessibleOf(list.GtkGetTreeView());
    // The release is looked up before a cell is taken, so a referenced cell is never left
    // unreleased.
    if (table == nullptr || !cellAt || !setName || !setDescription || !release) {
        return;
    }
    void* cell = cellAt(table, static_cast<int>(row), static_cast<int>(column));
    if (cell == nullptr) {
        return;
    }
    // An empty name keeps the cell's own, but the description is always set, even when empty.
    if (!name.empty()) {
        setName(cell, name.utf8_str());
    }
    setDescription(cell, description.utf8_str());
    release(cell);
}
