#pragma once

#include <wx/string.h>

class wxDataViewCtrl;
class wxStaticText;
class wxWindow;

// What a screen reader says of the editor's windows. On GTK the toolkit passes no window name to
// the accessibility bus, and a control beside a label is heard without that label: these give the
// names through GTK's accessibility objects. Where the toolkit does not run on GTK they do nothing.

// The control is heard by the label's text, and label and control are tied together as a
// mnemonic label and its widget are, so that a reader also finds one from the other.
void nameAfterLabel(wxWindow* control, wxStaticText* label);

// The name a screen reader says for the window: for a control made of several widgets, for the
// whole and for the one that takes the keyboard focus.
void setScreenReaderName(wxWindow* window, const wxString& name);

// The name and the description of the cell of the list at that row and column. Cells are made for
// the bus when asked for, and keep what is set here.
void setScreenReaderCell(wxDataViewCtrl* list, unsigned row, unsigned column, const wxString& name,
                         const wxString& description);
