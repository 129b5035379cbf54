/*
 * Splits paths at the last "/", makes folders and asks the file system what a name is. The
 * FileFound forms share one rule, which ListedFileFound widens to folders. The tests use stat, so
 * a symbolic link counts as what it points to.
 */
#include "host/paths.h"

#include "host/failure.h"
#include "host/text.h"
#include "host/translate.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

std::string FileNamePart(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryPart(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void MakeFoldersOf(const std::string& path)
{
    const std::string folder = DirectoryPart(path);
    // Nearly always the folder is there already, which one look tells.
    if (folder.size() > 1 && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST))
        return;
    // Starting at 1 passes over a leading "/": for "/a/b/c.txt" this makes "/a", then "/a/b". A
    // folder already there is no failure.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        if (::mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return;
}

bool FileFound(const std::string& name)
{
    struct stat info { };
    return FileFound(name, info);
}

bool ListedFileFound(const std::string& name)
{
    struct stat info { };
    return FileFound(name, info) || (!name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
}

bool FileFound(const std::string& name, struct stat& info)
{
    if (name.empty())
        return false;
    std::string part = FileNamePart(name);
    // A name ending in "/" has an empty last part and is refused here.
    if (part.empty() || part.front() == '.')
        return false;
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void CheckKeepableName(const std::string& name)
{
    if (name.size() > MaxStringLength || name.find_first_of("\r\n\x1a") != std::string::npos)
        throw Failure(Tr("Invalid filename"));
}

const std::string& OwnExecutablePath()
{
    // The link names the file that was started; a program that execs another
    // is a new process, which reads its own.
    static const std::string path = [] {
        char buffer[PATH_MAX];
        // readlink writes no closing zero, so the length it returns ends the string; a failure
        // leaves the path empty for the whole run.
        const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return length <= 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
    }();
    return path;
}
