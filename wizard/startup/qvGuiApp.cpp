/*
 * Implements the shared application base. The program folder is read once at construction and may
 * be replaced for tests. Schema loading, error texts and file paths all start from it, and the
 * boxes used here are modal with only OK.
 */
#include "wizard/startup/qvGuiApp.h"

#include "service/configdir/configurationDirectory.h"
#include "support/modulePath.h"
#include "support/utf8Text.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlFileLoad.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

// Computed before the toolkit starts; it is empty when the program file's path gives no folder.
qvGuiApp::qvGuiApp() : programDirectory(programFileDirectory()) {}

bool qvGuiApp::Initialize(int& argc, wxChar** argv) {
    // wxLogNull suppresses log output only while it lives, so logging returns when Initialize
    // ends.
    wxLogNull quiet;
    return wxApp::Initialize(argc, argv);
}

void qvGuiApp::log(const std::string& message) {
    wxMessageBox(wxString::FromUTF8(message.data(), message.size()), "Mail error", wxOK | wxCENTRE,
                 nullptr);
}

wxString qvGuiApp::getProgramDirectory() const {
    return programDirectory;
}

void qvGuiApp::setProgramDirectory(const wxString& directory) {
    programDirectory = directory;
}

wxString qvGuiApp::loadProgramSchema(wxXmlDocument& schema) const {
    // With no folder there is nothing to look in, so the reason comes from the program file's own
    // path.
    if (programDirectory.empty()) {
        return whyNoProgramDirectory(modulePath());
    }
    const wxString path = fileInDirectory(programDirectory, schemaFileName);
    fileLoadResult loaded = loadXmlFile(schema, path);
    if (!loaded.loaded) {
        return "The schema file " + path + " cannot be loaded: " + toWide(loaded.reason) + ".";
    }
    // The empty text means success to the caller.
    return wxString();
}

wxString programFileDirectory() {
    // The kernel's name of the program file has every link resolved: a program linked into
    // /usr/local/bin, or found through PATH, still finds the files installed beside it.
    const wxString program = toWide(modulePath());
    // GetPath drops the file name and keeps any volume; for example, "/opt/qv/bin/wizard" gives
    // "/opt/qv/bin".
    return program.empty() ? wxString() : wxFileName(program).GetPath(wxPATH_GET_VOLUME);
}

wxString whyNoProgramDirectory(const std::string& programFile) {
    const wxString consequence = ", so neither its schema file nor sc can be found there.";
    if (!isUtf8(programFile)) {
        // Shown with each byte that is no text as an octal escape, so the admin can find it.
        const wxString shown(programFile.data(),
                             wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL),
                             programFile.size());
        return "The folder of this program cannot be used: the program lies at " + shown +
               ", a path that is not valid UTF-8 text" + consequence +
               " Install the programs in a folder whose path is UTF-8.";
    }
    return "The folder of this program cannot be found (/proc/self/exe gives no usable path)" +
           consequence;
}

wxString fileInDirectory(const wxString& directory, const wxString& name) {
    if (directory.empty()) {
        return wxString();
    }
    wxFileName file(directory, name);
    // Makes a relative folder absolute against the current folder, so the caller always gets a
    // full path.
    file.MakeAbsolute();
    return file.GetFullPath();
}

void showErrorBox(const wxString& message) {
    wxMessageBox(message, "Error", wxOK | wxCENTRE | wxICON_ERROR, nullptr);
}
