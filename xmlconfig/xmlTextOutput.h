#pragma once

#include <string>

class wxXmlDocument;

// The document as the toolkit's XML writer writes it into a file, with an indent of 2; false
// when the writer fails.
bool writeXmlText(const wxXmlDocument& document, std::string& text);
