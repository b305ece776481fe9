#pragma once

#include <string>

class wxXmlDocument;

// Why the document cannot be written as an XML file that reads back: the first attribute value or
// text that holds a character XML cannot carry (a control character other than tab, line feed and
// carriage return, or U+FFFE and U+FFFF), as a phrase that completes "could not be saved: ...";
// empty when every text can be stored. The toolkit writes such characters as they are, and the
// file would then not load.
std::string unstorableText(const wxXmlDocument& document);
