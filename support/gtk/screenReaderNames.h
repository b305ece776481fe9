#pragma once

#include <wx/string.h>

class wxDataViewCtrl;
class wxDataViewRenderer;
class wxStaticText;
class wxWindow;

// What a screen reader hears of the graphical programs' windows where the toolkit tells it
// nothing. On GTK the toolkit passes no window name to the accessibility bus (wxWindow::SetName is
// the toolkit's own), and a control beside a label is heard without that label: these give the
// names through GTK's accessibility objects (ATK). Where the toolkit does not run on GTK they do
// nothing.

// A label or heading as a screen reader says it: without the colon that leads the eye to what it
// labels.
wxString spokenLabel(const wxString& label);

// The name a screen reader says for the window: for a control made of several widgets, for the
// whole and for the one that takes the keyboard focus.
void setScreenReaderName(wxWindow* window, const wxString& name);

// The control is heard by the label's text, as spokenLabel says it, and label and control are tied
// together as a mnemonic label and its widget are, so that a reader also finds one from the other.
void nameAfterLabel(wxWindow* control, wxStaticText* label);

// The name and the description of the cell of the list at that row and column, and whether it
// can be used (a greyed row's cells cannot); an empty name leaves the cell's own (a text cell is
// named by its text). Cells are made for the bus when asked for, and keep what is set here until
// the list replaces its rows: describe them again then.
void setScreenReaderCell(wxDataViewCtrl* list, unsigned row, unsigned column, const wxString& name,
                         const wxString& description, bool usable = true);

// The field that GTK opens for typing into a cell of the renderer's column is heard by that name
// (the column's heading, as spokenLabel says it): GTK leaves it unnamed.
void nameTypingFields(wxDataViewRenderer& renderer, const wxString& name);
