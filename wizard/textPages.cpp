/*
 * Builds the greeting and final pages, which hold only plain text.
 */
#include "wizard/textPages.h"

#include "wizard/pageLayout.h"

#include <wx/sizer.h>

// Each line goes into a vertical sizer through addPageText with the wizard's bitmap, and the page
// is fitted to it. Neither page is linked to a neighbour here: both pass null previous and next
// pages.
greetingPage::greetingPage(wxWizard* parent)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "Welcome to OVN Quorvel initial config wizard.");
    addPageText(this, box, "This wizard will guide you through the initial configuration process.");
    addPageText(this, box,
                "Only the most basic parameters will be configured here.\nFor more advanced items, "
                "like day of week or time filtering, use\nthe separate configuration editor.");
    addPageText(this, box, "Please press Next to start the wizard.");
    SetSizerAndFit(box);
}

finalPage::finalPage(wxWizard* parent)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "You have successfully configured OVN Quorvel.");
    addPageText(this, box, "Press Finish to complete the wizard.");
    SetSizerAndFit(box);
}
