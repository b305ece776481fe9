#pragma once

class wxXmlDocument;

// Puts the document on the system clipboard as its XML text (UTF-8 declaration, indentation 2),
// replacing what the clipboard held; false when the clipboard cannot be opened or refuses it.
bool putOnClipboard(const wxXmlDocument& document);

// Loads the system clipboard's text into the document; false, and the document without a root,
// when the clipboard cannot be opened, holds no text, or the text is not XML the editor can take.
// Nothing is logged for a text that is not XML.
bool loadClipboard(wxXmlDocument& document);
