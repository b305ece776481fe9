#include "xmlconfig/editor/folderNaming.h"

#include "support/utf8Text.h"
#include "xmlconfig/xmlElement.h"
#include "xmlconfig/xmlStorableText.h"

#include <vector>

namespace {

const wxUniChar replacement(0xFFFD);

// The control characters a configuration can carry, as they are shown; null for any other.
const char* escapeOf(char32_t character) {
    switch (character) {
    case U'\t':
        return "\\t";
    case U'\n':
        return "\\n";
    case U'\r':
        return "\\r";
    default:
        return nullptr;
    }
}

// What is wrong with one name, as the end of a sentence on it; empty when nothing is.
std::string faultOfName(const std::string& name) {
    if (!isUtf8(name)) {
        return "is not valid UTF-8 text";
    }
    const std::string code = unstorableCharacter(folderText(name));
    return code.empty() ? std::string() : cannotCarry(std::string(), code).substr(1);
}

} // namespace

wxString folderText(const std::string& path) {
    return wxString::FromUTF8(path.data(), path.size());
}

wxString readablePath(const std::string& path) {
    wxString text;
    const char* next = path.data();
    const char* const end = next + path.size();
    while (next < end) {
        const utf8Character character = firstUtf8Character(next, end);
        if (character.length == 0) {
            text += replacement;
            next += 1;
            continue;
        }
        if (const char* escape = escapeOf(character.code)) {
            // Shown, not obeyed, and told apart from a byte that is no text.
            text += escape;
        } else if (character.code < 0x20 || character.code == 0x7F) {
            // A control character would break or hide the row's text.
            text += replacement;
        } else {
            text += wxUniChar(static_cast<wxUint32>(character.code));
        }
        next += character.length;
    }
    return text;
}

wxString markMeanings(const std::string& path) {
    const char* const meanings[][2] = {
        {"\t", "\\t stands for a tab"},
        {"\n", "\\n stands for a line feed"},
        {"\r", "\\r stands for a carriage return"},
    };
    std::vector<wxString> found;
    for (const auto& meaning : meanings) {
        if (path.find(meaning[0]) != std::string::npos) {
            found.push_back(meaning[1]);
        }
    }
    if (found.empty()) {
        return wxString();
    }
    wxString sentence = "In this folder's path, " + found[0];
    for (std::size_t i = 1; i < found.size(); ++i) {
        sentence += (i + 1 == found.size() ? " and " : ", ") + found[i];
    }
    return sentence + ".";
}

wxString whyUnnameable(const std::string& path, const std::string& root) {
    // Name by name from the file system's root: a separator is never part of a longer character,
    // so every name can be decoded on its own.
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type end = path.find('/', start);
        end = end == std::string::npos ? path.size() : end;
        const std::string fault = faultOfName(path.substr(start, end - start));
        if (!fault.empty()) {
            const wxString shown = readablePath(path);
            if (end < path.size()) {
                return "The path " + shown + " passes through " +
                       readablePath(path.substr(0, end)) + ", whose name " + toWide(fault) +
                       ", so the configuration cannot name this folder. Rename that folder to "
                       "watch this one.";
            }
            // A sub-folder of a root that can be named is still watched with the root.
            const bool withRoot = path != root && whyUnnameable(root, root).empty();
            return "The name of " + shown + " " + toWide(fault) +
                   ", so the configuration cannot name this folder. Rename the folder to watch "
                   "it" +
                   (withRoot ? " on its own." : ".");
        }
        start = end + 1;
    }
    return wxString();
}
