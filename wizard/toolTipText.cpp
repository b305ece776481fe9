#include "wizard/toolTipText.h"

#include <wx/window.h>

namespace {

// As wide as GTK makes a tooltip of words: about sixty characters.
const int charactersPerLine = 60;

// Breaks one line of the text after a "/" or a space, else where it is full, and keeps every
// character; `width` is the widest a line may be. A line keeps a pixel to spare: GTK rounds the
// width of a label's text up to whole pixels, where the toolkit's measure of it does not.
wxString wrappedLine(const wxWindow& window, const wxString& text, int width) {
    wxString lines;
    wxString line;
    std::size_t lastBreak = 0; // in `line`, just after a "/" or a space
    for (wxUniChar c : text) {
        line += c;
        if (window.GetTextExtent(line).x >= width && line.length() > 1) {
            std::size_t cut = lastBreak > line.length() / 2 ? lastBreak : line.length() - 1;
            lines += line.Left(cut) + "\n";
            line = line.Mid(cut);
            lastBreak = 0;
        }
        if (c == '/' || c == ' ') {
            lastBreak = line.length();
        }
    }
    return lines + line;
}

} // namespace

wxString wrappedText(const wxWindow& window, const wxString& text, int width) {
    wxString wrapped;
    wxString::size_type start = 0;
    while (true) {
        wxString::size_type end = text.find('\n', start);
        wrapped += wrappedLine(
            window, text.substr(start, end == wxString::npos ? end : end - start), width);
        if (end == wxString::npos) {
            return wrapped;
        }
        wrapped += "\n";
        start = end + 1;
    }
}

wxString wrappedToolTip(const wxWindow& window, const wxString& text) {
    return wrappedText(window, text, charactersPerLine * window.GetCharWidth());
}
