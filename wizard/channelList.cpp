/*
 * Serves the channel rows to a virtual list, which asks only by row and column index, so nothing
 * is made for each row. assign replaces the whole vector and resets the row count in one step.
 * Rows with an unnameable reason refuse every edit, are disabled and are greyed.
 */
#include "wizard/channelList.h"

#include <wx/settings.h>

channelList::channelList() : wxDataViewVirtualListModel(0) {}

void channelList::assign(std::vector<channelRow> newRows) {
    all = std::move(newRows);
    // Reset gives the list the new count; without it, the list would ask for rows by the old
    // count, past the end of the vector or short of it.
    Reset(static_cast<unsigned>(all.size()));
}

unsigned channelList::GetColumnCount() const {
    return 3;
}

wxString channelList::GetColumnType(unsigned column) const {
    return column == tickColumn ? "bool" : "string";
}

void channelList::GetValueByRow(wxVariant& value, unsigned row, unsigned column) const {
    const channelRow& shown = all[row];
    switch (column) {
    case tickColumn:
        value = shown.ticked;
        break;
    case labelColumn:
        value = shown.label;
        break;
    default:
        // Any column past the label is the minutes, the third of the three that GetColumnCount
        // reports.
        value = shown.minutes;
        break;
    }
}

bool channelList::SetValueByRow(const wxVariant& value, unsigned row, unsigned column) {
    channelRow& changed = all[row];
    if (!changed.unnameable.empty()) {
        return false;
    }
    if (column == tickColumn) {
        changed.ticked = value.GetBool();
    } else if (column == minutesColumn) {
        changed.minutes = value.GetString();
    } else {
        return false;
    }
    // The toolkit itself only repaints the cell: GTK's accessible cells would keep telling the
    // old tick and minutes.
    RowChanged(row);
    return true;
}

bool channelList::IsEnabledByRow(unsigned row, unsigned) const {
    return all[row].unnameable.empty();
}

bool channelList::GetAttrByRow(unsigned row, unsigned, wxDataViewItemAttr& attr) const {
    if (all[row].unnameable.empty()) {
        return false;
    }
    // Greyed as a disabled control is.
    attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    return true;
}
