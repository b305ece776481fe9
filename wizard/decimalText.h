#pragma once

#include <wx/string.h>

// The number a whole text stands for, in base 10, as the toolkit converts it (leading white
// space and a sign accepted, nothing after the digits, an empty text refused), within the 32-bit
// range in which the service reads every number of its configuration. False when the text is no
// such number.
bool decimalValue(const wxString& text, long& value);
