#include "wizard/loggerIni.h"

#include "platform/knownFolders.h"
#include "xmlconfig/xmlElement.h"

#include <fstream>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

namespace {

// Whether the file starts with a byte-order mark of UTF-8, UTF-16 or UTF-32.
bool startsWithByteOrderMark(const std::string& path) {
    char start[3] = {};
    std::ifstream file(path, std::ios::binary);
    file.read(start, sizeof start);
    const std::string bytes(start, static_cast<std::size_t>(file.gcount()));
    return bytes == "\xEF\xBB\xBF" || bytes.compare(0, 2, "\xFF\xFE") == 0 ||
           bytes.compare(0, 2, "\xFE\xFF") == 0 || bytes.compare(0, 2, std::string(2, '\0')) == 0;
}

} // namespace

loggerIni::loggerIni() : byteForByte(!startsWithByteOrderMark(loggerIniPath())) {
    // ISO 8859-1 gives each byte the character of its own value, and back.
    const wxMBConv& bytes = wxConvISO8859_1;
    file.reset(new wxFileConfig(wxString(), wxString(), wxString(), toWide(loggerIniPath()),
                                wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
                                byteForByte ? bytes : static_cast<const wxMBConv&>(wxConvAuto())));
}

loggerIni::~loggerIni() = default;

std::string loggerIni::localPath() {
    file->SetPath("/storage paths");
    const wxString value = file->Read("LocalPath", wxString());
    if (!byteForByte) {
        return toNarrow(value);
    }
    const wxCharBuffer path = value.mb_str(wxConvISO8859_1);
    return std::string(path.data(), path.length());
}

std::string loggerIni::loggerIniPath() {
    wxFileName path(toWide(systemSettingsFolder()), "logger.ini");
    path.MakeAbsolute();
    return toNarrow(path.GetFullPath());
}
