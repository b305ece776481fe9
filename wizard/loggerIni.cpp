#include "wizard/loggerIni.h"

#include "platform/knownFolders.h"
#include "xmlconfig/xmlElement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>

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

// Why the file cannot be read, as a clause on it; empty when it can.
std::string whyUnreadable(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) {
        return errno == ENOENT ? "it does not exist"
                               : std::string("it cannot be read (") + std::strerror(errno) + ")";
    }
    struct stat info;
    const bool folder = ::fstat(file, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(file);
    return folder ? "it is a folder, not a file" : std::string();
}

} // namespace

loggerIni::loggerIni()
    : byteForByte(!startsWithByteOrderMark(loggerIniPath())),
      absent(whyUnreadable(loggerIniPath())) {
    // ISO 8859-1 gives each byte the character of its own value, and back.
    const wxMBConv& bytes = wxConvISO8859_1;
    // What cannot be read is said on the page, in words of the recorder's settings; the
    // toolkit's own complaint would come as a box of its own.
    wxLogNull quiet;
    file.reset(new wxFileConfig(wxString(), wxString(), wxString(), toWide(loggerIniPath()),
                                wxCONFIG_USE_GLOBAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS,
                                byteForByte ? bytes : static_cast<const wxMBConv&>(wxConvAuto())));
    // Asked before anything is read: reading makes the section it reads from.
    if (absent.empty() && !file->HasGroup("/storage paths")) {
        absent = "it has no section [storage paths]";
    } else if (absent.empty() && !file->HasEntry("/storage paths/LocalPath")) {
        absent = "its section [storage paths] has no key LocalPath";
    }
}

loggerIni::~loggerIni() = default;

std::string loggerIni::localPath() {
    file->SetPath("/storage paths");
    const wxString value = file->Read("LocalPath", wxString());
    if (!byteForByte) {
        // Text after a byte-order mark names the folder whose bytes are that text in UTF-8, as
        // the file system holds names beyond ASCII; the locale's encoding would name another.
        return value.utf8_string();
    }
    const wxCharBuffer path = value.mb_str(wxConvISO8859_1);
    return std::string(path.data(), path.length());
}

std::string loggerIni::whyNoLocalPath() {
    if (!absent.empty()) {
        return absent;
    }
    return localPath().empty() ? "its key LocalPath is empty" : std::string();
}

std::string loggerIni::loggerIniPath() {
    wxFileName path(toWide(systemSettingsFolder()), "logger.ini");
    path.MakeAbsolute();
    return toNarrow(path.GetFullPath());
}
