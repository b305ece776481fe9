#include "xmlconfig/xmlFileSave.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/stream.h>
#include <wx/xml/xml.h>

namespace {

// Collects what the XML writer writes. The toolkit's memory stream grows its buffer by small
// steps, which costs a copy of the whole text for every step of a large document.
class bytesOutputStream : public wxOutputStream {
public:
    std::vector<char> bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        const char* data = static_cast<const char*>(buffer);
        bytes.insert(bytes.end(), data, data + size);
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

fileSaveResult writeFailure(const std::string& temporary, int error) {
    if (diskFull(error)) {
        return failure("the disk is full", error);
    }
    return failure("writing " + temporary + " failed", error);
}

bool writeAll(int fd, const std::vector<char>& bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The replacement takes over the old file's owner, group and mode. Only a privileged process may
// give a file away, so the owner stays ours when that is refused; the group is kept where we may.
void takeOverAttributes(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)fchmod(fd, old.st_mode & 07777);
}

// After the rename the folder's entry must reach the disk too, or a crash could bring back the
// old file.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        ::close(fd);
    }
}

} // namespace

fileSaveResult saveXmlFile(const wxXmlDocument& document, const std::string& path) {
    bytesOutputStream text;
    if (!document.Save(text, 2)) {
        return {false, "the document cannot be written as XML text"};
    }
    const std::vector<char>& bytes = text.bytes;

    std::filesystem::path target(path);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    if (created) {
        return failure("the folder " + folder + " does not exist and cannot be created",
                       created.value());
    }

    std::string temporary = folder + "/." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    // mkostemp creates the file for its owner only, whatever the umask.
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (noPermission(error)) {
            return failure("there is no permission to write in the folder " + folder, error);
        }
        if (diskFull(error)) {
            return failure("the disk is full", error);
        }
        return failure("no file can be created in the folder " + folder, error);
    }
    temporary = name.data();

    struct stat old;
    if (::stat(path.c_str(), &old) == 0) {
        takeOverAttributes(fd, old);
    }
    int error = 0;
    bool written = writeAll(fd, bytes, error);
    if (written && fsync(fd) != 0) {
        written = false;
        error = errno;
    }
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return writeFailure(temporary, error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        if (noPermission(error)) {
            return failure("there is no permission to replace " + path, error);
        }
        return failure(path + " cannot be replaced", error);
    }
    syncFolder(folder);
    return {true, std::string()};
}
