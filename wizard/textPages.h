#pragma once

#include <wx/wizard.h>

// The first page: a greeting, nothing to enter.
class greetingPage : public wxWizardPageSimple {
public:
    explicit greetingPage(wxWizard* parent);
};

// The last page, shown once the configuration has been saved; it has no way back.
class finalPage : public wxWizardPageSimple {
public:
    explicit finalPage(wxWizard* parent);
};
