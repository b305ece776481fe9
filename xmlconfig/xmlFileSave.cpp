#include "xmlconfig/xmlFileSave.h"

#include "platform/fileCreation.h"
#include "xmlconfig/xmlNesting.h"
#include "xmlconfig/xmlStorableText.h"

#include <cerrno>
#include <cstring>
#include <wx/stream.h>
#include <wx/xml/xml.h>

namespace {

// A configuration holds the enciphered SMTP password.
const unsigned newFileMode = 0600;

// Collects what the XML writer writes. The toolkit's memory stream grows its buffer by small
// steps, which costs a copy of the whole text for every step of a large document.
class textOutputStream : public wxOutputStream {
public:
    std::string text;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        text.append(static_cast<const char*>(buffer), size);
        return size;
    }
};

fileSaveResult failure(const std::string& reason, int error) {
    return {false, reason + " (" + std::strerror(error) + ")"};
}

bool noPermission(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

bool diskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

fileSaveResult saveXmlFile(const wxXmlDocument& document, const std::string& path) {
    std::string unstorable = unstorableText(document);
    if (!unstorable.empty()) {
        return {false, unstorable};
    }
    textOutputStream out;
    if (!document.Save(out, 2)) {
        return {false, "the document cannot be written as XML text"};
    }
    // Measured on the written text, as the loader measures it: escaping lengthens a value.
    if (xmlLongestPiece(out.text) > longestXmlPiece) {
        return {false, "it would hold a text or a piece of markup longer than " +
                           std::to_string(longestXmlPiece) +
                           " bytes, which the programs do not load"};
    }
    std::string folder = folderOf(path);
    if (!createFolders(folder)) {
        return failure("the folder " + folder + " does not exist and cannot be created", errno);
    }
    fileReplacement replaced = replaceFileWith(path, out.text, newFileMode, true, true);
    int error = replaced.error;
    if (replaced.failed == fileReplacement::done) {
        return {true, std::string()};
    }
    if (diskFull(error)) {
        return failure("the disk is full", error);
    }
    switch (replaced.failed) {
    case fileReplacement::creating:
        if (noPermission(error)) {
            return failure("there is no permission to write in the folder " + folder, error);
        }
        return failure("no file can be created in the folder " + folder, error);
    case fileReplacement::writing:
        return failure("writing a new file in the folder " + folder + " failed", error);
    default:
        if (noPermission(error)) {
            return failure("there is no permission to replace " + path, error);
        }
        return failure(path + " cannot be replaced", error);
    }
}
