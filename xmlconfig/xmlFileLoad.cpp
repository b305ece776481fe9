#include "xmlconfig/xmlFileLoad.h"

#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNesting.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

namespace {

// Takes what the toolkit logs on this thread for the life of the object, also where logging was
// switched off, and keeps the last error's text.
class loggedComplaint : public wxLog {
public:
    loggedComplaint() : wasEnabled(wxLog::EnableLogging(true)) {
        previous =
            wxThread::IsMain() ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
    }
    ~loggedComplaint() override {
        if (wxThread::IsMain()) {
            wxLog::SetActiveTarget(previous);
        } else {
            wxLog::SetThreadActiveTarget(previous);
        }
        wxLog::EnableLogging(wasEnabled);
    }
    loggedComplaint(const loggedComplaint&) = delete;
    loggedComplaint& operator=(const loggedComplaint&) = delete;

    std::string text;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) {
            text = toNarrow(message);
        }
    }

private:
    bool wasEnabled;
    wxLog* previous;
};

fileLoadResult failure(int error, const std::string& reason) {
    return {false, error, reason};
}

fileLoadResult systemFailure(int error, const std::string& reason) {
    return failure(error, reason + " (" + std::strerror(error) + ")");
}

// The whole file, or why it cannot be read.
fileLoadResult readFile(const wxString& path, std::string& text) {
    int fd = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT) {
            return failure(error, "the file does not exist");
        }
        if (error == EACCES) {
            return systemFailure(error, "there is no permission to read it");
        }
        return systemFailure(error, "it cannot be opened");
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return failure(EISDIR, "it is a folder, not a file");
    }
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    int error = errno;
    ::close(fd);
    if (n < 0) {
        return systemFailure(error, "reading it failed");
    }
    return {true, 0, std::string()};
}

} // namespace

fileLoadResult loadXmlFile(wxXmlDocument& document, const wxString& path) {
    document = wxXmlDocument();
    std::string text;
    fileLoadResult result = readFile(path, text);
    if (!result.loaded) {
        return result;
    }
    loggedComplaint complaint;
    bool tooDeep = false;
    if (loadXmlText(document, text, &tooDeep) && document.GetRoot() != nullptr) {
        return result;
    }
    document = wxXmlDocument();
    if (tooDeep) {
        return failure(0, "its elements nest deeper than " + std::to_string(deepestXmlNesting) +
                              " levels");
    }
    return failure(0, "it is not well-formed XML" +
                          (complaint.text.empty() ? "" : " (" + complaint.text + ")"));
}
