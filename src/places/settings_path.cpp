#include "places/settings_path.h"

#include "host/failure.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "places/install_tree.h"
#include "places/own_folder.h"
#include "places/xdg_path.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const FileName = "dayspur.dat";

// The folder of the running program when it lies in its install tree,
// otherwise empty: a copy.
std::string InstalledBinDir()
{
    const std::string& executable = OwnExecutablePath();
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

std::string SettingsPathFor(const std::string& executable, const std::string& installedBinDir, const char* configHome,
                            const char* home)
{
    std::string folder = DirectoryPart(executable);
    std::string installed = installedBinDir;
    if (!installed.empty() && installed.back() != '/')
        installed += '/';
    if (installed.empty() || folder != installed)
        return folder + FileName;
    std::string path = XdgPath(configHome, home ? home : "", ".config", std::string("dayspur/") + FileName);
    // Nowhere to keep a file for the person: the installed folder, whose
    // write then fails with the file system's message.
    return path.empty() ? folder + FileName : path;
}

std::string SettingsPath() { return SettingsPathOf(OwnExecutablePath()); }

bool PersonsSettingsFile(const std::string& path)
{
    // The person's file is the one the installed program would keep.
    const std::string& executable = OwnExecutablePath();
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
    CheckOwnFolder(DirectoryPart(path), path, err);
    CheckOwnFile(path);
}
