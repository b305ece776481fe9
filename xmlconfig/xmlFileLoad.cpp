/*
 * Loads an XML document from a file or from its text, turning each failure into an errno and a
 * reason phrase. loadXmlFile empties the document, reads the whole file and hands the text to
 * loadXmlFileText. loadXmlFileText parses with loadXmlText while a loggedComplaint captures the
 * parser's log messages. A depth or piece-length refusal, or else the last captured error, picks
 * the reason, and any failure leaves the document without a root.
 */
#include "xmlconfig/xmlFileLoad.h"

#include "platform/fileContent.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlNesting.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <wx/log.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

namespace {

// Takes what the toolkit logs on this thread for the life of the object, also where logging was
// switched off, and keeps the last error's text.
class loggedComplaint : public wxLog {
public:
    // EnableLogging returns the previous state, which the destructor restores. Enabling it lets
    // the parser's messages reach this target even where logging was switched off.
    loggedComplaint() : wasEnabled(wxLog::EnableLogging(true)) {
        // Off the main thread only the per-thread target is swapped, so other threads keep logging
        // where they did.
        previous =
            wxThread::IsMain() ? wxLog::SetActiveTarget(this) : wxLog::SetThreadActiveTarget(this);
    }
    // IsMain picks the kind of target again, so the object must be destroyed on the thread that
    // made it.
    ~loggedComplaint() override {
        if (wxThread::IsMain()) {
            wxLog::SetActiveTarget(previous);
        } else {
            wxLog::SetThreadActiveTarget(previous);
        }
        wxLog::EnableLogging(wasEnabled);
    }
    // A copy would restore the previous target a second time.
    loggedComplaint(const loggedComplaint&) = delete;
    loggedComplaint& operator=(const loggedComplaint&) = delete;

    std::string text;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        // Only fatal errors, errors and warnings are kept, and each one overwrites the last, so
        // the final complaint survives. Info and debug messages are dropped.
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
    // Example: EACCES gives "there is no permission to read it (Permission denied)".
    return failure(error, reason + " (" + std::strerror(error) + ")");
}

// The whole file, or why it cannot be read.
fileLoadResult readFile(const wxString& path, std::string& text) {
    // The largest size_t puts no limit on how much of the file is read.
    fileContent file = readFileContent(path.fn_str(), std::numeric_limits<std::size_t>::max());
    if (!file.opened) {
        // A missing file gets no system text, because the phrase already says it.
        if (file.error == ENOENT) {
            return failure(file.error, "the file does not exist");
        }
        if (file.error == EACCES) {
            return systemFailure(file.error, "there is no permission to read it");
        }
        return systemFailure(file.error, "it cannot be opened");
    }
    // Checked before file.error, so a folder whose read fails is reported as a folder rather than
    // as a failed read.
    if (S_ISDIR(file.status.st_mode)) {
        return failure(EISDIR, "it is a folder, not a file");
    }
    if (file.error != 0) {
        return systemFailure(file.error, "reading it failed");
    }
    text = std::move(file.text);
    return {true, 0, std::string()};
}

} // namespace

fileLoadResult loadXmlFile(wxXmlDocument& document, const wxString& path) {
    // The document is emptied before reading, so a file that cannot be read also leaves no earlier
    // root.
    document = wxXmlDocument();
    std::string text;
    fileLoadResult result = readFile(path, text);
    if (!result.loaded) {
        return result;
    }
    return loadXmlFileText(document, text);
}

fileLoadResult loadXmlFileText(wxXmlDocument& document, const std::string& text) {
    loggedComplaint complaint;
    xmlTextRefusal refusal = xmlTextRefusal::none;
    // A text that parses but yields no root element counts as a failure as well.
    if (loadXmlText(document, text, &refusal) && document.GetRoot() != nullptr) {
        return {true, 0, std::string()};
    }
    // Resetting drops whatever a partial parse may have built.
    document = wxXmlDocument();
    if (refusal == xmlTextRefusal::nestsTooDeep) {
        return failure(0, "its elements nest deeper than " + std::to_string(deepestXmlNesting) +
                              " levels");
    }
    if (refusal == xmlTextRefusal::pieceTooLong) {
        return failure(0, "it holds a text or a piece of markup longer than " +
                              std::to_string(longestXmlPiece) + " bytes");
    }
    // Example: a captured message M gives "it is not well-formed XML (M)". With nothing captured,
    // the parenthesis is left out.
    return failure(0, "it is not well-formed XML" +
                          (complaint.text.empty() ? "" : " (" + complaint.text + ")"));
}
