#include "wizard/cellEditing.h"

#include "support/gtk/gtkFunction.h"

#include <string>
#include <wx/dataview.h>

namespace {

// Where the renderer keeps the field of the cell being typed into, while there is one.
const char* const typingField = "qv-typing-field";

void* fieldOf(void* renderer) {
    auto get = gtkFunction<void* (*)(void*, const char*)>("g_object_get_data");
    return get == nullptr ? nullptr : get(renderer, typingField);
}

// Ends the typing as the field's Enter does: GTK hands the text to the renderer's "edited", which
// the toolkit stores in the model; then the field goes.
void endAsEnter(void* renderer) {
    void* field = fieldOf(renderer);
    auto done = gtkFunction<void (*)(void*)>("gtk_cell_editable_editing_done");
    auto remove = gtkFunction<void (*)(void*)>("gtk_cell_editable_remove_widget");
    auto set = gtkFunction<void (*)(void*, const char*, void*)>("g_object_set_data");
    if (field == nullptr || done == nullptr || remove == nullptr || set == nullptr) {
        return;
    }
    // Forgotten first: the field that goes loses the focus, which would end the typing again.
    set(renderer, typingField, nullptr);
    done(field);
    remove(field);
}

int onFocusOut(void*, void*, void* renderer) {
    endAsEnter(renderer);
    // The field needs the event too.
    return 0;
}

// Once the typing has ended, by Enter, Escape or here, or the field is gone.
void forgetField(void* renderer, void* field) {
    auto set = gtkFunction<void (*)(void*, const char*, void*)>("g_object_set_data");
    if (set != nullptr && fieldOf(renderer) == field) {
        set(renderer, typingField, nullptr);
    }
}

void onEditingDone(void* field, void* renderer) {
    forgetField(renderer, field);
}

void onEditingStarted(void* renderer, void* field, const char*, void*) {
    auto set = gtkFunction<void (*)(void*, const char*, void*)>("g_object_set_data");
    auto connect = gtkFunction<unsigned long (*)(void*, const char*, void*, void*, void*, int)>(
        "g_signal_connect_data");
    auto weak = gtkFunction<void (*)(void*, void (*)(void*, void*), void*)>("g_object_weak_ref");
    if (set == nullptr || connect == nullptr || weak == nullptr) {
        return;
    }
    set(renderer, typingField, field);
    // The renderer's own handler, which drops the text, runs after the field's handlers: this
    // one comes first and hands the text on.
    connect(field, "focus-out-event", reinterpret_cast<void*>(onFocusOut), renderer, nullptr, 0);
    connect(field, "editing-done", reinterpret_cast<void*>(onEditingDone), renderer, nullptr, 0);
    weak(field, forgetField, renderer);
}

} // namespace

void editCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column) {
    list.EditItem(item, &column);
    auto area = gtkFunction<void* (*)(void*)>("gtk_cell_layout_get_area");
    auto focus = gtkFunction<void (*)(void*, void*)>("gtk_cell_area_set_focus_cell");
    if (area != nullptr && focus != nullptr) {
        focus(area(column.GetGtkHandle()), column.GetRenderer()->GetGtkHandle());
    }
}

void focusCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column) {
    list.SetFocus();
    list.Select(item);
    list.SetCurrentItem(item);
    // The toolkit's current item is a row: GTK's cursor takes the column too.
    auto path = gtkFunction<void* (*)(const char*)>("gtk_tree_path_new_from_string");
    auto setCursor = gtkFunction<void (*)(void*, void*, void*, int)>("gtk_tree_view_set_cursor");
    auto release = gtkFunction<void (*)(void*)>("gtk_tree_path_free");
    auto* rows = dynamic_cast<wxDataViewListModel*>(list.GetModel());
    if (path == nullptr || setCursor == nullptr || release == nullptr || rows == nullptr) {
        return;
    }
    void* at = path(std::to_string(rows->GetRow(item)).c_str());
    setCursor(list.GtkGetTreeView(), at, column.GetGtkHandle(), 0);
    release(at);
}

void keepTypedText(wxDataViewRenderer& renderer) {
    auto connect = gtkFunction<unsigned long (*)(void*, const char*, void*, void*, void*, int)>(
        "g_signal_connect_data");
    if (connect != nullptr) {
        connect(renderer.GetGtkHandle(), "editing-started",
                reinterpret_cast<void*>(onEditingStarted), nullptr, nullptr, 0);
    }
}

void finishTyping(wxDataViewRenderer& renderer) {
    endAsEnter(renderer.GetGtkHandle());
}
