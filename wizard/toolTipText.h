#pragma once

#include <wx/string.h>

class wxWindow;

// A text in lines no wider than `width` pixels in the window's font. GTK breaks a text only between
// words, and a long path has none: it would run out of its place. Lines break after a "/" or a
// space near their end, else where they are full; taking out the line feeds gives the text back.
wxString wrappedText(const wxWindow& window, const wxString& text, int width);

// A tooltip's text in lines that fit the screen, as wrappedText breaks them.
wxString wrappedToolTip(const wxWindow& window, const wxString& text);
