#include "xmlconfig/xmlFileSave.h"

#include "platform/extendedAttributes.h"
#include "platform/fileCreation.h"
#include "platform/linkChain.h"
#include "xmlconfig/xmlFileLoad.h"
#include "xmlconfig/xmlNesting.h"
#include "xmlconfig/xmlOverlongPiece.h"
#include "xmlconfig/xmlStorableText.h"
#include "xmlconfig/xmlTextOutput.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <wx/xml/xml.h>

namespace {

// A configuration holds the enciphered SMTP password.
const unsigned newFileMode = 0600;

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
    std::string text;
    if (!writeXmlText(document, text)) {
        return {false, "the document cannot be written as XML text"};
    }
    // Measured on the written text, as the loader measures it: escaping lengthens a value.
    if (xmlLongestPiece(text) > longestXmlPiece) {
        std::string culprit = overlongPiece(document);
        return {false, !culprit.empty() ? culprit
                                        : "it would hold a text or a piece of markup longer than " +
                                              std::to_string(longestXmlPiece) +
                                              " bytes, which the programs do not load"};
    }
    // The text is read back as the service reads its file: the writer does not check names,
    // comments or what the checks above miss, and a file that does not load leaves the service
    // watching nothing after its next reload.
    wxXmlDocument reloaded;
    fileLoadResult loads = loadXmlFileText(reloaded, text);
    if (!loads.loaded) {
        return {false, "its text would not load again: " + loads.reason};
    }
    // A linked configuration is managed elsewhere: the file the links lead to gets the new text.
    linkChainEnd file = followLinkChain(path);
    if (!file.problem.empty()) {
        return {false, file.problem};
    }
    // A save puts a new file in place of the old one: other names of the old file would keep
    // the old text, and the service might read one of them.
    struct stat old;
    if (::lstat(file.path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink > 1) {
        const nlink_t others = old.st_nlink - 1;
        return {false, "the file " + file.path + " has " + std::to_string(others) +
                           (others == 1 ? " other hard link" : " other hard links") +
                           ", which a save would leave with the old text: make them symbolic "
                           "links to it (ln -sf " +
                           file.path + " NAME) and save again"};
    }
    std::string folder = folderOf(file.path);
    if (!createFolders(folder)) {
        return failure("the folder " + folder + " does not exist and cannot be created", errno);
    }
    fileReplacement replaced = replaceFileWith(file.path, text, newFileMode, true, true);
    int error = replaced.error;
    if (replaced.failed == fileReplacement::done) {
        return {true, std::string()};
    }
    if (diskFull(error)) {
        return failure("the disk is full", error);
    }
    switch (replaced.failed) {
    case fileReplacement::keepingAttributes:
        if (replaced.attribute.empty()) {
            return failure("the extended attributes of " + file.path + " cannot be read", error);
        }
        // Dropped, it would take a grant away from someone unseen.
        return {false, (replaced.attribute == accessListAttribute
                            ? "the access list of " + file.path
                            : "the extended attribute " + replaced.attribute + " of " + file.path) +
                           " cannot be given to the new file that replaces it (" +
                           std::strerror(error) +
                           "), and a save keeps all of them or saves nothing"};
    case fileReplacement::creating:
        if (noPermission(error)) {
            return failure("there is no permission to write in the folder " + folder, error);
        }
        return failure("no file can be created in the folder " + folder, error);
    case fileReplacement::writing:
        return failure("writing a new file in the folder " + folder + " failed", error);
    default:
        if (noPermission(error)) {
            return failure("there is no permission to replace " + file.path, error);
        }
        return failure(file.path + " cannot be replaced", error);
    }
}
