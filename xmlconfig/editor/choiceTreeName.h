#pragma once

#include <wx/string.h>

class wxTreeCtrl;

// What a screen reader hears of a choice tree. The toolkit draws the tree itself, and on GTK
// nothing of it reaches the accessibility bus but an empty panel: the tree is heard by the label
// above it, and, once an entry is selected, by that entry too ("Insert new item: Weekdays"). Its
// entries are not heard one by one.
void nameChoiceTree(wxTreeCtrl* choices, const wxString& label);
