#include "places/own_folder.h"

#include "host/failure.h"
#include "host/terminal_failure.h"
#include "host/translate.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entry at path, a link not followed; false when there is none. Any
// other failure is reported as belonging to reportPath.
bool LookAt(const std::string& path, struct stat& entry, const std::string& reportPath)
{
    if (::lstat(path.c_str(), &entry) == 0)
        return true;
    if (errno != ENOENT)
        FailFileError(errno, reportPath);
    return false;
}

} // namespace

void CheckOwnFolder(const std::string& path, const std::string& reportPath, TextOut& err)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const uid_t person = ::geteuid();

    struct stat entry { };
    if (!LookAt(folder, entry, reportPath))
        return;
    // A link in the folder's place counts as the folder it names, and only
    // when the person made it: a link that names nothing is nobody's folder.
    struct stat info = entry;
    if (S_ISLNK(entry.st_mode) && (entry.st_uid != person || ::stat(folder.c_str(), &info) != 0))
        FailFileError(EACCES, reportPath);
    if (!S_ISDIR(info.st_mode))
        FailFileError(ENOTDIR, reportPath);
    if (info.st_uid != person)
        FailFileError(EACCES, reportPath);
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        if (::chmod(folder.c_str(), 0700) != 0)
            FailFileError(errno, reportPath);
        ReportTerminalFailure(
            err, "", Filled(Tr("%s could be written by others; it is now private to you (mode 0700)"), {folder}));
    }
}

void CheckOwnFile(const std::string& path)
{
    const uid_t person = ::geteuid();
    struct stat entry { };
    if (!LookAt(path, entry, path))
        return;
    struct stat info { };
    if (entry.st_uid != person || (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &info) == 0 && info.st_uid != person))
        FailFileError(EACCES, path);
}
