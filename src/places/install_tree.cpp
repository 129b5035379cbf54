/*
 * Decides from the executable's path whether it lies in an install tree, and derives from the
 * prefix where its parts and message catalogues are; with no prefix, both are looked for beside
 * the executable. Folders are compared as text and joined by plain appending, so each one must end
 * with "/". A separate check climbs from a resolved file to the root folder and stops at the first
 * entry whose owner or mode it refuses.
 */
#include "places/install_tree.h"

#include "host/paths.h"
#include "host/translate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

const char* const WindowPartName = "dayspur-window";
const char* const ExchangePartName = "dayspur-exchange";

namespace {

// Relative to the prefix, each ending with "/".
const std::string BinFolder = DAYSPUR_BINDIR "/";
const std::string PartFolder = DAYSPUR_LIBEXECDIR "/dayspur/";
const std::string CatalogueFolder = DAYSPUR_LOCALEDIR "/";

// The prefix when folder is PREFIX/relative (both ending with "/").
bool PrefixBefore(const std::string& folder, const std::string& relative, std::string& prefix)
{
    // For relative "bin/", "/usr/bin/" gives the prefix "/usr/", while "/usr/sbin/" fails because
    // "s" stands before the match. The size test comes first, as the subtractions below would wrap
    // on a shorter folder.
    if (folder.size() <= relative.size()
        || folder.compare(folder.size() - relative.size(), relative.size(), relative) != 0
        || folder[folder.size() - relative.size() - 1] != '/')
        return false;
    prefix = folder.substr(0, folder.size() - relative.size());
    return true;
}

bool IsFolder(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string InstallPrefixOf(const std::string& executable)
{
    const std::string folder = DirectoryPart(executable);
    std::string prefix;
    // Many folders that hold no install tree end like this one, so the parts folder must exist as
    // well.
    if (PrefixBefore(folder, BinFolder, prefix) && IsFolder(prefix + PartFolder))
        return prefix;
    if (PrefixBefore(folder, PartFolder, prefix))
        return prefix;
    return {};
}

std::string PartOf(const std::string& executable, const char* name)
{
    const std::string prefix = InstallPrefixOf(executable);
    return (prefix.empty() ? DirectoryPart(executable) : prefix + PartFolder) + name;
}

std::string CatalogueFolderOf(const std::string& executable)
{
    if (executable.empty())
        return {};
    const std::string prefix = InstallPrefixOf(executable);
    return prefix.empty() ? DirectoryPart(executable) + "locale/" : prefix + CatalogueFolder;
}

std::string WhyUntrusted(const std::string& path, uid_t owner)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return path + ": " + SystemMessage(errno);
    std::string at = resolved;
    // From the file itself up to the root folder.
    for (int level = 0;; ++level) {
        struct stat info { };
        if (::lstat(at.c_str(), &info) != 0)
            return at + ": " + SystemMessage(errno);
        if (info.st_uid != 0 && info.st_uid != owner)
            return Filled(Tr("%s belongs to someone else"), {at});
        const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // Beyond the file's own folder, a sticky folder lets nobody else
        // move what lies in it.
        if (othersMayWrite && !(level >= 2 && (info.st_mode & S_ISVTX)))
            return Filled(Tr("%s may be written by others"), {at});
        // The root folder has passed the same tests by now.
        if (at == "/")
            return {};
        // The "/" at the end is dropped so that the next round climbs a level instead of finding
        // the same folder again; "/" itself stays.
        at = DirectoryPart(at);
        if (at.size() > 1)
            at.pop_back();
    }
}
