#include "xmlconfig/editor/clipboardText.h"

#include "xmlconfig/xmlNesting.h"

#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

bool putOnClipboard(const wxXmlDocument& document) {
    wxClipboardLocker open(wxTheClipboard);
    if (!open) {
        return false;
    }
    wxStringOutputStream text;
    document.Save(text, 2);
    if (!wxTheClipboard->SetData(new wxTextDataObject(text.GetString()))) {
        return false;
    }
    // On X the text lasts only while its owner runs; a clipboard manager, where one runs, keeps
    // it for the next run of the editor.
    wxTheClipboard->Flush();
    return true;
}

bool loadClipboard(wxXmlDocument& document) {
    document = wxXmlDocument();
    wxClipboardLocker open(wxTheClipboard);
    if (!open) {
        return false;
    }
    // Owners offer text as UTF8_STRING, as STRING, or as both: either will do, and the toolkit
    // takes the first of them that is there.
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) {
        return false;
    }
    wxTextDataObject text;
    if (!wxTheClipboard->GetData(text)) {
        return false;
    }
    wxLogNull quiet;
    return loadXmlText(document, text.GetText().utf8_string());
}
