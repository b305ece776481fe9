#pragma once

class wxDataViewColumn;
class wxDataViewCtrl;
class wxDataViewItem;

// Opens a cell of the list for typing, as a click on it does. The toolkit's own way leaves the
// list without a focused cell once the typing ends, and the next arrow key then only focuses one
// instead of moving to the next row; the cell is focused here, so that the arrows work at once.
void editCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column);
