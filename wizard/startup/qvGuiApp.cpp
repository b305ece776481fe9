#include "wizard/startup/qvGuiApp.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

bool qvGuiApp::Initialize(int& argc, wxChar** argv) {
    wxLogNull quiet;
    return wxApp::Initialize(argc, argv);
}

void qvGuiApp::log(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message.data(), message.size()), "Mail error", wxOK | wxCENTRE,
                 nullptr);
}

wxString qvGuiApp::getProgramDirectory() const {
    return programDirectoryOf(argc > 0 ? argv[0] : wxString());
}

wxString programDirectoryOf(const wxString& argument0) {
    return wxFileName(argument0).GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE);
}

wxString fileInDirectory(const wxString& directory, const wxString& name) {
    wxFileName file(directory, name);
    file.MakeAbsolute();
    return file.GetFullPath();
}
