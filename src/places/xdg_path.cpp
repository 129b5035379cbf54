/*
 * Finds the home folder and builds paths in the XDG folders, passing over any value that is not an
 * absolute path. An empty result tells the caller that there is no such place.
 */
#include "places/xdg_path.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

bool Absolute(const char* path) { return path && path[0] == '/'; }

// folder + "/" + name, without a doubled "/" when folder ends with one.
std::string InFolder(std::string folder, const std::string& name)
{
    // A folder of "/" becomes empty here, and the join below still gives "/name".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + name;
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
    // The call also returns 0 when the account has no entry, leaving found null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && Absolute(found->pw_dir))
        return found->pw_dir;
    return {};
}

std::string XdgPath(const char* value, const std::string& home, const std::string& inHome, const std::string& name)
{
    if (Absolute(value))
        return InFolder(value, name);
    if (Absolute(home.c_str()))
        return InFolder(home, inHome + "/" + name);
    return {};
}
