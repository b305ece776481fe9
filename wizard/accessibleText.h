#pragma once

#include <wx/string.h>

class wxDataViewCtrl;
class wxWindow;

// What a screen reader hears of a control where the toolkit tells it nothing: the name and the
// description of GTK's accessibility object (ATK) for it. wxWindow::SetName is the toolkit's own
// name and never reaches a screen reader. Nothing happens where the toolkit does not run on GTK.

// The control's accessible name, such as the label beside a field.
void setAccessibleName(wxWindow& control, const wxString& name);

// A label or heading as a screen reader says it: without the colon that leads the eye to what it
// labels.
wxString spokenLabel(const wxString& label);

// Names and describes one cell of a list, the row and the column being the list's; an empty name
// leaves the cell's own (a text cell is named by its text). The list makes its cells anew when
// its rows are replaced: they must be described again then.
void describeListCell(wxDataViewCtrl& list, unsigned row, unsigned column, const wxString& name,
                      const wxString& description);
