#pragma once

#include <string>
#include <vector>
#include <wx/dataview.h>

// One candidate directory: ticked to be watched, with the longest silence in minutes.
struct channelRow {
    // As the row shows it: the root with its layout, or the path below the root.
    wxString label;
    // The directory's last path component: its name in messages and in the configuration.
    std::string name;
    std::string dir;
    bool ticked = true;
    wxString minutes = "60";
    // Why the configuration cannot name the directory; empty when it can. Such a row is never
    // ticked and cannot be changed.
    wxString unnameable;
    // What the row cannot show itself: why it is greyed out, or what the marks in its path stand
    // for; empty for a row that shows everything.
    wxString note;
};

// The rows of the page of folders for a list control that asks only for the rows it shows, so
// that thousands of folders show at once: a tick, the label and the minutes of each. A change
// that the list stores is signalled as a change of its row, so that what GTK tells screen readers
// follows it.
class channelList : public wxDataViewVirtualListModel {
public:
    enum column : unsigned { tickColumn, labelColumn, minutesColumn };

    channelList();

    // Replaces every row.
    void assign(std::vector<channelRow> newRows);
    const std::vector<channelRow>& rows() const { return all; }

    unsigned GetColumnCount() const override;
    wxString GetColumnType(unsigned column) const override;
    void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override;
    bool SetValueByRow(const wxVariant& value, unsigned row, unsigned column) override;
    bool IsEnabledByRow(unsigned row, unsigned column) const override;
    bool GetAttrByRow(unsigned row, unsigned column, wxDataViewItemAttr& attr) const override;

private:
    std::vector<channelRow> all;
};
