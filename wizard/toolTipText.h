#pragma once

#include <wx/string.h>

class wxWindow;

// A tooltip's text in lines that fit the screen. GTK breaks a tooltip only between words, and a
// long path has none: it would run off the screen. Lines break after a "/" or a space near their
// end, else where they are full; taking out the line feeds gives the text back.
wxString wrappedToolTip(const wxWindow& window, const wxString& text);
