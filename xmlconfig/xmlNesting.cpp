#include "xmlconfig/xmlNesting.h"

#include <algorithm>
#include <wx/mstream.h>

namespace {

// The text as a sequence of code units, bytes or UTF-16 units, of which only the ASCII markup
// characters matter. The encoding is told as the parser tells it: by a byte-order mark, or by a
// zero byte where the first character, "<", must stand.
class codeUnits {
public:
    explicit codeUnits(const std::string& t) : text(t) {
        const unsigned char b0 = byte(0), b1 = byte(1);
        if (text.size() >= 2 && ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0))) {
            unitWidth = 2;
            bigEndian = true;
        } else if (text.size() >= 2 && ((b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0))) {
            unitWidth = 2;
        }
        count = text.size() / unitWidth;
    }

    std::size_t size() const { return count; }
    // Bytes per code unit.
    std::size_t width() const { return unitWidth; }

    unsigned operator[](std::size_t i) const {
        if (unitWidth == 1) {
            return byte(i);
        }
        const unsigned first = byte(2 * i), second = byte(2 * i + 1);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    }

    bool startsWith(std::size_t i, const char* ascii) const {
        for (; *ascii != '\0'; ++i, ++ascii) {
            if (i >= count || (*this)[i] != static_cast<unsigned char>(*ascii)) {
                return false;
            }
        }
        return true;
    }

    // The position after the next occurrence of the ASCII text from i on; the end when none.
    std::size_t after(std::size_t i, const char* ascii) const {
        const std::size_t length = std::char_traits<char>::length(ascii);
        for (; i < count; ++i) {
            if (startsWith(i, ascii)) {
                return i + length;
            }
        }
        return count;
    }

private:
    unsigned byte(std::size_t i) const {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    }

    const std::string& text;
    std::size_t unitWidth = 1;
    bool bigEndian = false;
    std::size_t count = 0;
};

bool isQuote(unsigned c) {
    return c == '"' || c == '\'';
}

// From inside a tag to just after its ">", passing quoted values by; tells whether the tag ended
// in "/>".
std::size_t afterTag(const codeUnits& units, std::size_t i, bool& empty) {
    empty = false;
    for (; i < units.size(); ++i) {
        const unsigned c = units[i];
        if (isQuote(c)) {
            const char quote[] = {static_cast<char>(c), '\0'};
            i = units.after(i + 1, quote) - 1;
        } else if (c == '>') {
            empty = i > 0 && units[i - 1] == '/';
            return i + 1;
        }
    }
    return units.size();
}

// From inside a "<!" declaration (a document type) to just after its ">", passing by quoted
// literals and the internal subset with its comments and processing instructions.
std::size_t afterDeclaration(const codeUnits& units, std::size_t i) {
    bool inSubset = false;
    while (i < units.size()) {
        const unsigned c = units[i];
        if (isQuote(c)) {
            const char quote[] = {static_cast<char>(c), '\0'};
            i = units.after(i + 1, quote);
        } else if (inSubset && units.startsWith(i, "<!--")) {
            i = units.after(i + 4, "-->");
        } else if (inSubset && units.startsWith(i, "<?")) {
            i = units.after(i + 2, "?>");
        } else if (c == '[') {
            inSubset = true;
            ++i;
        } else if (c == ']') {
            inSubset = false;
            ++i;
        } else if (c == '>' && !inSubset) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return i;
}

// What the pre-scan measures in one pass over the text.
struct xmlTextMeasures {
    std::size_t depth = 0;
    std::size_t longestPiece = 0;
};

xmlTextMeasures measure(const std::string& text) {
    const codeUnits units(text);
    xmlTextMeasures measures;
    std::size_t depth = 0;
    auto piece = [&](std::size_t start, std::size_t end) {
        measures.longestPiece = std::max(measures.longestPiece, (end - start) * units.width());
    };
    std::size_t textStart = 0;
    std::size_t i = 0;
    while (i < units.size()) {
        if (units[i] != '<') {
            ++i;
            continue;
        }
        piece(textStart, i);
        const std::size_t markup = i;
        if (units.startsWith(i, "<!--")) {
            i = units.after(i + 4, "-->");
        } else if (units.startsWith(i, "<![CDATA[")) {
            i = units.after(i + 9, "]]>");
        } else if (units.startsWith(i, "<?")) {
            i = units.after(i + 2, "?>");
        } else if (units.startsWith(i, "<!")) {
            i = afterDeclaration(units, i + 2);
        } else if (units.startsWith(i, "</")) {
            bool empty;
            i = afterTag(units, i + 2, empty);
            depth -= depth > 0 ? 1 : 0;
        } else {
            bool empty;
            i = afterTag(units, i + 1, empty);
            measures.depth = std::max(measures.depth, depth + 1);
            depth += empty ? 0 : 1;
        }
        piece(markup, i);
        textStart = i;
    }
    piece(textStart, units.size());
    return measures;
}

} // namespace

std::size_t xmlNestingDepth(const std::string& text) {
    return measure(text).depth;
}

std::size_t xmlLongestPiece(const std::string& text) {
    return measure(text).longestPiece;
}

bool loadXmlText(wxXmlDocument& document, const std::string& text, xmlTextRefusal* refusal) {
    document = wxXmlDocument();
    const xmlTextMeasures measures = measure(text);
    xmlTextRefusal refused = measures.depth > deepestXmlNesting ? xmlTextRefusal::nestsTooDeep
                             : measures.longestPiece > longestXmlPiece
                                 ? xmlTextRefusal::pieceTooLong
                                 : xmlTextRefusal::none;
    if (refusal != nullptr) {
        *refusal = refused;
    }
    if (refused != xmlTextRefusal::none) {
        return false;
    }
    wxMemoryInputStream in(text.data(), text.size());
    if (!document.Load(in)) {
        document = wxXmlDocument();
        return false;
    }
    return true;
}
