#pragma once

#include <wx/string.h>

// The number a whole text stands for, in base 10: leading white space and a sign accepted,
// nothing after the digits, an empty text refused, and within the 32-bit range in which the
// service reads every number of its configuration. False when the text is no such number.
bool readWholeInt32(const wxString& text, long& value);
