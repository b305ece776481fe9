#pragma once

#include <wx/iconbndl.h>

// The programs' window icon in its two sizes, 16 and 32 pixels.
wxIconBundle programIcons();
