#pragma once

#include "tests/fixtures/childProcess.h"
#include "tests/fixtures/scratchFolder.h"
#include "tests/fixtures/scratchRoot.h"
#include "tests/fixtures/shellQuoted.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

// This machine as one without some of its Debian packages, seen from a mount namespace: dpkg's
// database knows nothing of them, every file of theirs below /usr is gone (a whiteout in an
// overlay over /usr), and apt-get installs nothing, but notes what it was asked.
class machineWithoutPackages {
public:
    explicit machineWithoutPackages(const std::vector<std::string>& packages) {
        folder.makeDirectories("upper/bin");
        folder.makeDirectories("work");
        folder.write("upper/bin/apt-get", "#!/bin/sh\necho \"apt-get $*\" >>" +
                                              shellQuoted(folder / "apt-get.log") + "\nexit 100\n");
        std::filesystem::permissions(
            folder / "upper/bin/apt-get",
            std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                std::filesystem::perms::others_exec);
        writeStatus(std::set<std::string>(packages.begin(), packages.end()));
        hideFiles(packages);
    }

    ~machineWithoutPackages() {
        // The overlay leaves a folder in its work folder that only root may enter.
        std::error_code ignored;
        std::filesystem::permissions(folder / "work/work", std::filesystem::perms::owner_all,
                                     ignored);
    }

    // Why the machine could not be made; empty when it was.
    const std::string& error() const { return failure; }

    // Shell commands that hide the packages in the mount namespace they run in.
    std::string mountCommands() const {
        return "mount -t overlay overlay -o " +
               shellQuoted("lowerdir=/usr,upperdir=" + (folder / "upper") +
                           ",workdir=" + (folder / "work")) +
               " /usr && mount --bind " + shellQuoted(folder / "status") + " /var/lib/dpkg/status";
    }

    // What apt-get was asked, a line a call; empty when it never ran.
    std::string aptGetCalls() const { return scratchRoot::readAll(folder / "apt-get.log"); }

private:
    // dpkg's database without the packages' records.
    void writeStatus(const std::set<std::string>& packages) {
        std::istringstream records(scratchRoot::readAll("/var/lib/dpkg/status"));
        std::string kept;
        std::string record;
        for (std::string line; std::getline(records, line);) {
            if (!line.empty()) {
                record += line + "\n";
                continue;
            }
            keep(record, packages, kept);
            record.clear();
        }
        keep(record, packages, kept);
        folder.write("status", kept);
    }

    static void keep(const std::string& record, const std::set<std::string>& packages,
                     std::string& kept) {
        const std::string field = "Package: ";
        if (record.rfind(field, 0) == 0 &&
            packages.count(record.substr(field.size(), record.find('\n') - field.size())) == 0) {
            kept += record + "\n";
        }
    }

    // A whiteout for each file of the packages below /usr, where /bin, /sbin and /lib lead too.
    void hideFiles(const std::vector<std::string>& packages) {
        namespace fs = std::filesystem;
        std::vector<std::string> command = {"/usr/bin/dpkg-query", "-L"};
        command.insert(command.end(), packages.begin(), packages.end());
        childProcess list(command, folder.path());
        list.exitCode();
        std::istringstream paths(list.output());
        for (std::string line; std::getline(paths, line);) {
            if (line.empty() || line[0] != '/') {
                continue;
            }
            const fs::path path(line);
            std::error_code e;
            const fs::file_status status = fs::symlink_status(path, e);
            if (e || !fs::exists(status) || fs::is_directory(status)) {
                continue;
            }
            const std::string real =
                (fs::canonical(path.parent_path(), e) / path.filename()).string();
            if (e || real.rfind("/usr/", 0) != 0) {
                continue;
            }
            const fs::path whiteout = folder / ("upper" + real.substr(4));
            fs::create_directories(whiteout.parent_path());
            if (mknod(whiteout.c_str(), S_IFCHR, makedev(0, 0)) != 0 && errno != EEXIST) {
                failure = "a whiteout cannot be made for " + real + ": " + std::strerror(errno);
                return;
            }
        }
    }

    scratchFolder folder;
    std::string failure;
};
