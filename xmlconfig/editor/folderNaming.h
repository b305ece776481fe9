#pragma once

#include <string>
#include <wx/string.h>

// Whether a configuration can name the folder at a path, and how the path is shown. qv.xml holds
// text, and the service reads a folder's name from it as UTF-8: a name that is not UTF-8 as RFC
// 3629 defines it, or that holds a character an XML file cannot carry, cannot be written into it.
// The locale plays no part: under a legacy 8-bit one, its decoding of the bytes would name
// another folder.

// The text that names the folder in a configuration: its bytes read as UTF-8. Empty for a path
// that is not UTF-8, which no configuration can name.
wxString folderText(const std::string& path);

// The path for the eye, read as UTF-8: a tab, a line feed and a carriage return, which a
// configuration carries, are shown as \t, \n and \r; every byte that is not part of a UTF-8
// character, and every other control character, as U+FFFD.
wxString readablePath(const std::string& path);

// What the marks for a tab, a line feed or a carriage return stand for in the path as shown, as a
// sentence; empty when it has none of them.
wxString markMeanings(const std::string& path);

// Why the configuration cannot name the folder at `path`, a path at or below `root`, as a text
// for the user that names the folder at fault and what to do; empty when it can name it.
wxString whyUnnameable(const std::string& path, const std::string& root);
