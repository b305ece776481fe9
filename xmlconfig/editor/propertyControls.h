#pragma once

#include <map>
#include <string>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/validate.h>

class wxXmlNode;

// A control that stands for one property of a configuration element (or for the element's text,
// with a content node): it loads the value from the element, stores it back and checks it. While
// the dialog measures panels there is no element, and every operation does nothing.
class xmlMediator {
public:
    xmlMediator(wxXmlNode* e, wxXmlNode* p) : element(e), property(p) {}
    virtual bool validate() = 0;
    virtual bool load() = 0;
    virtual bool store() = 0;
    virtual ~xmlMediator() {}

protected:
    wxXmlNode* element;
    wxXmlNode* property;
};

// Lets the toolkit's Validate and TransferData calls reach the mediator of its window.
class xmlPropertyValidator : public wxValidator {
public:
    wxObject* Clone() const override { return new xmlPropertyValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    xmlMediator* mediator() const;
};

class xmlTextCtrl : public wxTextCtrl, public xmlMediator {
public:
    xmlTextCtrl(wxWindow* parent, wxXmlNode* element, wxXmlNode* property);
    bool validate() override;
    bool load() override;
    bool store() override;
};

class xmlComboBox : public wxComboBox, public xmlMediator {
public:
    xmlComboBox(wxWindow* parent, wxXmlNode* element, wxXmlNode* property);
    bool validate() override { return true; }
    bool load() override;
    bool store() override;

private:
    void show(const wxString& label);

    std::map<std::string, std::string> labelByValue;
    std::map<std::string, std::string> valueByLabel;
};

class xmlCheckBox : public wxCheckBox, public xmlMediator {
public:
    xmlCheckBox(wxWindow* parent, wxXmlNode* element, wxXmlNode* property);
    bool validate() override { return true; }
    bool load() override;
    bool store() override;
};

// The box that reports a failed check, parented to the control that failed.
void showValidationError(wxWindow* parent, const wxString& message);
