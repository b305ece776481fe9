#pragma once

// The fixed test e-mail of both graphical programs: line feeds only, none at the end.
extern const char* const testEmailSubject;
extern const char* const testEmailBody;
