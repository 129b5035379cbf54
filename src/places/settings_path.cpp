#include "places/settings_path.h"

#include "host/failure.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"
#include "places/install_tree.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const FileName = "dayspur.dat";

bool Absolute(const char* path) { return path && path[0] == '/'; }

// folder + "/" + name, without a doubled "/" when folder ends with one.
std::string InFolder(std::string folder, const std::string& name)
{
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + name;
}

// The folder of the running program when it lies in its install tree,
// otherwise empty: a copy.
std::string InstalledBinDir()
{
    const std::string executable = OwnExecutablePath();
    return InstallPrefixOf(executable).empty() ? std::string() : DirectoryPart(executable);
}

// The settings path of the executable at that path, with this process's
// environment.
std::string SettingsPathOf(const std::string& executable)
{
    std::string home = HomeFolder();
    return SettingsPathFor(executable, InstalledBinDir(), std::getenv("XDG_CONFIG_HOME"),
                           home.empty() ? nullptr : home.c_str());
}

} // namespace

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (Absolute(home))
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && Absolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::string SettingsPathFor(const std::string& executable, const std::string& installedBinDir, const char* configHome,
                            const char* home)
{
    std::string folder = DirectoryPart(executable);
    std::string installed = installedBinDir;
    if (!installed.empty() && installed.back() != '/')
        installed += '/';
    if (installed.empty() || folder != installed)
        return folder + FileName;
    if (Absolute(configHome))
        return InFolder(configHome, std::string("dayspur/") + FileName);
    if (Absolute(home))
        return InFolder(home, std::string(".config/dayspur/") + FileName);
    // Nowhere to keep a file for the person: the installed folder, whose
    // write then fails with the file system's message.
    return folder + FileName;
}

std::string SettingsPath() { return SettingsPathOf(OwnExecutablePath()); }

bool PersonsSettingsFile(const std::string& path)
{
    // The person's file is the one the installed program would keep.
    const std::string executable = OwnExecutablePath();
    const std::string home = HomeFolder();
    return path
           == SettingsPathFor(executable, DirectoryPart(executable), std::getenv("XDG_CONFIG_HOME"),
                              home.empty() ? nullptr : home.c_str());
}

void MakeSettingsFolder(const std::string& path)
{
    if (!PersonsSettingsFile(path))
        return;
    MakeFoldersOf(path);
    // The folder may have been there already, or been put there meanwhile.
    CheckSettingsPlace(path, StandardError());
}

void CheckSettingsPlace(const std::string& path, TextOut& err)
{
    if (!PersonsSettingsFile(path))
        return;
    std::string folder = DirectoryPart(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const uid_t person = ::geteuid();

    struct stat entry { };
    if (::lstat(folder.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return;
        FailFileError(errno, path);
    }
    // A link in the folder's place counts as the folder it names, and only
    // when the person made it: a link that names nothing is nobody's folder.
    struct stat info = entry;
    if (S_ISLNK(entry.st_mode) && (entry.st_uid != person || ::stat(folder.c_str(), &info) != 0))
        FailFileError(EACCES, path);
    if (!S_ISDIR(info.st_mode))
        FailFileError(ENOTDIR, path);
    if (info.st_uid != person)
        FailFileError(EACCES, path);
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        if (::chmod(folder.c_str(), 0700) != 0)
            FailFileError(errno, path);
        ReportTerminalFailure(
            err, "", Filled(Tr("%s could be written by others; it is now private to you (mode 0700)"), {folder}));
    }

    // The file, or a link in its place, and what such a link names.
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT)
            return;
        FailFileError(errno, path);
    }
    if (entry.st_uid != person)
        FailFileError(EACCES, path);
    if (S_ISLNK(entry.st_mode) && ::stat(path.c_str(), &info) == 0 && info.st_uid != person)
        FailFileError(EACCES, path);
}
