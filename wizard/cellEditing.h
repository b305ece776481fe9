#pragma once

class wxDataViewColumn;
class wxDataViewCtrl;
class wxDataViewItem;
class wxDataViewRenderer;

// Opens a cell of the list for typing, as a click on it does. The toolkit's own way leaves the
// list without a focused cell once the typing ends, and the next arrow key then only focuses one
// instead of moving to the next row; the cell is focused here, so that the arrows work at once.
void editCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column);

// Gives the keyboard's focus to a cell of the list, the row selected, as the arrow keys leave
// it: Enter then types into that cell, and a screen reader names it.
void focusCell(wxDataViewCtrl& list, const wxDataViewItem& item, wxDataViewColumn& column);

// Keeps what is typed into the renderer's cells however the typing ends. GTK drops the text of a
// cell whose field loses the focus (a click on Next, Back or any other control, Tab, another
// window): the model would keep the old value, and the user would never learn that the typed one
// was lost, nor that it was wrong. Here losing the focus ends the typing as Enter does; Escape
// still drops it.
void keepTypedText(wxDataViewRenderer& renderer);

// Ends the typing under way in one of the renderer's cells, if any, as Enter does: the text goes
// to the model. For what leaves the page without moving the focus (a key that presses a button).
void finishTyping(wxDataViewRenderer& renderer);
