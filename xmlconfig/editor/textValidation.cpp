/*
 * Checks a property's text control against the property definition and reports a failure in a
 * message box. An empty value passes only for an optional property. Any other value is checked
 * according to the "type" attribute: a regular expression for strings, a parsed number and range
 * for integers and reals, or an existing path for files and directories. The message shown comes
 * from the definition when it supplies one, and otherwise from a default built from the property's
 * name.
 */
#include "xmlconfig/editor/propertyControls.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNodeName.h"
#include "xmlconfig/xmlNumericRange.h"

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/xml/xml.h>

namespace {

bool readWholeReal(const wxString& text, double& number) {
    std::wstring wide = text.ToStdWstring();
    // Reset first, because wcstod only ever sets errno and never clears it.
    errno = 0;
    wchar_t* end = nullptr;
    number = std::wcstod(wide.c_str(), &end);
    // The whole text must be consumed: "12abc" stops at 'a' and fails, "" leaves end at the start
    // and fails, and "1e999" sets ERANGE and fails.
    return end != wide.c_str() && *end == L'\0' && errno != ERANGE;
}

bool matchesExpression(const wxString& expression, const wxString& text) {
    // Suppresses the error that wxRegEx would log for an expression that does not compile.
    wxLogNull quiet; // an expression that does not compile simply never matches
    wxRegEx compiled;
    // Matches searches for the expression anywhere in the text, so an unanchored constraint such
    // as "[0-9]+" accepts "x1".
    return compiled.Compile(expression, wxRE_EXTENDED) && compiled.Matches(text);
}

// The check of a number against the property's range; the range's description goes into the
// default message when the range has a bound.
bool checkNumber(bool isNumber, double number, const wxString& constraint, std::string& rangeText) {
    xmlNumericRange range(constraint);
    // With neither bound set, rangeText stays empty, and the message ends without a range.
    if (range.hasLower || range.hasUpper) {
        rangeText = " " + range.describe();
    }
    return isNumber && range.contains(number);
}

} // namespace

bool xmlTextCtrl::validate() {
    // A control with no element, as in the panels built only to be measured, always passes.
    if (element == nullptr) {
        return true;
    }
    wxString value = GetValue();
    std::string subject = isElementNamed(property, "content")
                              ? std::string("content")
                              : xmlAttribute(property, "name").asString() + " property";
    std::string message;
    // An empty value never reaches the type checks below.
    if (value.empty()) {
        if (xmlAttribute(property, "optional").asBool()) {
            return true;
        }
        message = xmlAttribute(property, "required-message",
                               "The " + subject + " of this item is required.")
                      .asString();
    } else {
        std::string type = xmlAttribute(property, "type", "string").asString();
        std::string constraint = xmlAttribute(property, "constraint").asString();
        std::string rangeText;
        double number = 0;
        bool passes = true;
        std::string failure;
        if (type == "string") {
            // With no constraint the expression defaults to ".*", which matches any text.
            std::string expression = xmlAttribute(property, "constraint", ".*").asString();
            passes = matchesExpression(toWide(expression), value);
            failure = "The " + subject + " of this item has to be a string matching \"" +
                      expression + "\".";
        } else if (type == "integer") {
            long whole = 0;
            bool isNumber = readWholeInt32(value, whole);
            // The integer is checked as a double, so integers and reals share the same range
            // check.
            number = static_cast<double>(whole);
            passes = checkNumber(isNumber, number, toWide(constraint), rangeText);
            failure = "The " + subject + " of this item has to be an integer" + rangeText + ".";
        } else if (type == "real") {
            bool isNumber = readWholeReal(value, number);
            passes = checkNumber(isNumber, number, toWide(constraint), rangeText);
            failure = "The " + subject + " of this item has to be an real number" + rangeText + ".";
        } else if (type == "fs:file") {
            std::error_code ignored;
            // The error_code overload returns false for a missing or unreadable path instead of
            // throwing.
            passes = std::filesystem::is_regular_file(toNarrow(value), ignored);
            failure = "The " + subject + " of this item has to point to an existing file.";
        } else if (type == "fs:directory") {
            std::error_code ignored;
            passes = std::filesystem::is_directory(toNarrow(value), ignored);
            failure = "The " + subject + " of this item has to point to an existing directory.";
        }
        // A type not listed above leaves passes at true, so any text is accepted for it.
        if (passes) {
            return true;
        }
        // A "type-error-message" on the property replaces the default failure text.
        message = xmlAttribute(property, "type-error-message", failure).asString();
    }
    showValidationError(this, toWide(message));
    return false;
}

void showValidationError(wxWindow* parent, const wxString& message) {
    wxMessageBox(message, "Validation error", wxOK | wxICON_ERROR, parent);
}
