/*
 * Shared page furniture: one wizard picture, built on the first call and reused after that, and
 * page texts added with uniform spacing.
 */
#include "wizard/pageLayout.h"

#include "wizard/wizardBitmap.xpm"

#include <wx/sizer.h>
#include <wx/stattext.h>

const wxBitmap& wizardBitmap() {
    static const wxBitmap picture(wizardBitmap_xpm);
    return picture;
}

wxStaticText* addPageText(wxWindow* page, wxSizer* box, const wxString& text) {
    auto* label = new wxStaticText(page, wxID_ANY, text);
    box->Add(label, 0, wxALL, 5);
    return label;
}
