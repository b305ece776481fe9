/*
 * Both functions share one scan that writes a chosen replacement for each line break, counting CR
 * LF, a lone CR and a lone LF as one break each.
 */
#include "mail/lineBreaks.h"

namespace {

// Copies the text, writing `lineBreak` for each line break in it.
std::string replaceLineBreaks(const std::string& text, const char* lineBreak) {
    std::string result;
    result.reserve(text.size() + text.size() / 32);
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts once: "a\r\nb" becomes "a b", not "a  b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            result += lineBreak;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

std::string withCrlfLineEnds(const std::string& text) {
    return replaceLineBreaks(text, "\r\n");
}

std::string withoutLineBreaks(const std::string& text) {
    return replaceLineBreaks(text, " ");
}
