#pragma once

#include <string>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

// XML documents from and to UTF-8 text, for the tests of this folder.

inline bool parseXml(wxXmlDocument& document, const std::string& text) {
    wxStringInputStream in(wxString::FromUTF8(text.c_str()));
    return document.Load(in);
}

// The document without its declaration line and without indentation.
inline std::string xmlText(const wxXmlDocument& document) {
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    std::string text = out.GetString().ToStdString(wxConvUTF8);
    std::string::size_type body = text.find("?>\n");
    return body == std::string::npos ? text : text.substr(body + 3);
}
