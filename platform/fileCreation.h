#pragma once

#include <string>

// Folders and files that the programs create for others to read: their modes are set here, never
// left to the process's umask, and a file is written aside and renamed into place, so that no
// link planted under its name is ever followed.

// Mode of every folder created: only the owner writes.
constexpr unsigned createdFolderMode = 0755;
// Mode of every file created: only the owner writes.
constexpr unsigned createdFileMode = 0644;

// The folder a path names a file in: "." for a bare name, "/" for a name in the root folder.
std::string folderOf(const std::string& path);

// Creates the folder and its missing parents, at most with createdFolderMode (a umask may only
// narrow it). True when the path is a folder afterwards; otherwise errno tells why.
bool createFolders(const std::string& path);

// Replaces the file as a whole with the content, with createdFileMode: written into a new file
// of a unique name beside it, then renamed over it. A reader sees the old file or the new one,
// never a part. False, with errno telling why, and the file unchanged, when any step fails.
bool replaceFile(const std::string& path, const std::string& content);

// What became of replaceFileWith.
struct fileReplacement {
    // The step that failed; done when none did.
    enum step { done, creating, keepingAttributes, writing, renaming } failed;
    // errno of the failed step.
    int error;
    // When keepingAttributes failed: the extended attribute that could not be kept, empty when
    // the old file's could not be listed.
    std::string attribute;
};

// replaceFile with choices: the new file gets `mode`; with keepAttributes, a regular file at the
// path (not a link) hands its mode, as far as this process may set them its owner and group, and
// all its extended attributes with its access list to its replacement (an attribute that cannot
// be kept fails the replacement: a grant is never dropped unseen); with durable, the content and
// then the folder's entry reach the disk before success is reported. On failure the path is
// unchanged and no file is left aside.
fileReplacement replaceFileWith(const std::string& path, const std::string& content, unsigned mode,
                                bool keepAttributes, bool durable);
