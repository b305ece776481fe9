/*
 * Copies extended attributes from a file named by path to an open file. Each attribute is listed
 * and read without following a link at the path, then set through the descriptor. The access list
 * is handled by its own call, so that it can come after the mode is set. Listing and reading first
 * measure the size, then read, and measure again when the data grew in between. Copying stops at
 * the first failure, which yields an attributeCopy holding the attribute's name and errno.
 */
#include "platform/extendedAttributes.h"

#include <algorithm>
#include <cerrno>
#include <sys/xattr.h>
#include <vector>

const char* const accessListAttribute = "system.posix_acl_access";

namespace {

// A file system without extended attributes has none to copy, and gives a new file none.
bool unsupported(int error) {
    return error == ENOTSUP || error == ENOSYS;
}

// The names of the attributes of the file at the path, or errno.
int listAttributes(const std::string& path, std::vector<std::string>& names) {
    std::vector<char> buffer;
    for (;;) {
        ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            // A file system without extended attributes lists none, so there is nothing to copy.
            return unsupported(errno) ? 0 : errno;
        }
        buffer.resize(static_cast<std::size_t>(size));
        size = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (size >= 0) {
            buffer.resize(static_cast<std::size_t>(size));
            break;
        }
        // Grown since it was measured.
        if (errno != ERANGE) {
            return errno;
        }
    }
    // The buffer holds names that each end in a NUL: "user.a\0user.b\0" gives two names.
    for (std::size_t start = 0; start < buffer.size();) {
        std::string name(buffer.data() + start);
        start += name.size() + 1;
        names.push_back(name);
    }
    return 0;
}

// The value of one attribute of the file at the path, or errno.
int readAttribute(const std::string& path, const std::string& name, std::vector<char>& value) {
    for (;;) {
        ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            return errno;
        }
        value.resize(static_cast<std::size_t>(size));
        size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (size >= 0) {
            value.resize(static_cast<std::size_t>(size));
            return 0;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
}

bool holds(int fd, const std::string& name, const std::vector<char>& value) {
    // The spare byte makes a value one byte longer show as a size mismatch. A longer one fails
    // with ERANGE, and any failure counts as not held.
    std::vector<char> current(value.size() + 1);
    ssize_t size = ::fgetxattr(fd, name.c_str(), current.data(), current.size());
    return size >= 0 && static_cast<std::size_t>(size) == value.size() &&
           std::equal(value.begin(), value.end(), current.begin());
}

const attributeCopy done = {true, std::string(), 0};

attributeCopy give(int to, const std::string& name, const std::vector<char>& value) {
    // A value the file holds already is not set again, so that case succeeds even where fsetxattr
    // would be refused.
    if (holds(to, name, value) ||
        ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0) {
        return done;
    }
    return {false, name, errno};
}

} // namespace

attributeCopy copyExtendedAttributes(const std::string& from, int to) {
    std::vector<std::string> names;
    if (int error = listAttributes(from, names)) {
        return {false, std::string(), error};
    }
    for (const std::string& name : names) {
        // Left out here; copyAccessList gives it after the mode is set.
        if (name == accessListAttribute) {
            continue;
        }
        std::vector<char> value;
        if (int error = readAttribute(from, name, value)) {
            // Removed since it was listed: nothing to keep.
            if (error == ENODATA) {
                continue;
            }
            return {false, name, error};
        }
        attributeCopy copied = give(to, name, value);
        if (!copied.copied) {
            return copied;
        }
    }
    return done;
}

attributeCopy copyAccessList(const std::string& from, int to) {
    std::vector<char> value;
    int error = readAttribute(from, accessListAttribute, value);
    if (error == 0) {
        return give(to, accessListAttribute, value);
    }
    // When the old file has no access list, or its file system has none, the new file's list is
    // removed below.
    if (error != ENODATA && !unsupported(error)) {
        return {false, accessListAttribute, error};
    }
    // ENODATA means the new file has no list to remove, which is the wanted result.
    if (::fremovexattr(to, accessListAttribute) != 0 && errno != ENODATA && !unsupported(errno)) {
        return {false, accessListAttribute, errno};
    }
    return done;
}
