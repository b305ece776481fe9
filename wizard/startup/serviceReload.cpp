#include "wizard/startup/serviceReload.h"

#include "wizard/startup/qvGuiApp.h"

#include <wx/utils.h>

void startServiceReload(const wxString& programDirectory) {
    const wxString sc = fileInDirectory(programDirectory, "sc");
    if (sc.empty()) {
        return;
    }
    // Given as separate arguments, so that no character of the directory's name can change the
    // command.
    const wchar_t* const arguments[] = {sc.wc_str(), L"control", L"Quorvel", L"paramchange",
                                        nullptr};
    wxExecute(arguments, wxEXEC_ASYNC);
}
