#pragma once

#include <string>

class wxString;
class wxXmlDocument;

// Why the document cannot be written as an XML file that the programs load again, as a phrase that
// completes "could not be saved: ...": its elements nest deeper than the loader accepts, an
// element carries two attributes of one name, or an attribute value or text holds a character XML
// cannot carry (a control character other than tab, line feed and carriage return, a surrogate,
// U+FFFE and U+FFFF, or a code point beyond U+10FFFF; the first such text is named). Empty when the
// document can be stored. The toolkit writes all of these as they are, and the file would then not
// load.
std::string unstorableText(const wxXmlDocument& document);

// The first character of the text that XML cannot carry, as "U+XXXX"; empty when there is none.
std::string unstorableCharacter(const wxString& text);

// "<where> holds the character <code>, which an XML file cannot carry".
std::string cannotCarry(const std::string& where, const std::string& code);
