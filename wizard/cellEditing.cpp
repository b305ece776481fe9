#include "wizard/cellEditing.h"

#include "wizard/gtkFunction.h"

#include <wx/dataview.h>

void editCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column) {
    list.EditItem(item, &column);
    auto area = gtkFunction<void* (*)(void*)>("gtk_cell_layout_get_area");
    auto focus = gtkFunction<void (*)(void*, void*)>("gtk_cell_area_set_focus_cell");
    if (area != nullptr && focus != nullptr) {
        focus(area(column.GetGtkHandle()), column.GetRenderer()->GetGtkHandle());
    }
}
