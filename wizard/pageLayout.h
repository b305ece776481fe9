#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

class wxSizer;
class wxStaticText;
class wxWindow;

// The picture beside the wizard and each of its pages (164 x 313 pixels, six colours). Made on
// first use, once the toolkit has started.
const wxBitmap& wizardBitmap();

// Adds a static text to a page's box sizer as every page shows its texts: proportion 0 and a
// border of 5 pixels on all sides.
wxStaticText* addPageText(wxWindow* page, wxSizer* box, const wxString& text);
