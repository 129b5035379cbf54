// The program entry. It decides from the command line and the environment
// whether a window is to be shown; only then is the window part loaded.
// Without a display, "test" runs the start-up work in the terminal, and
// "--help" and "--version" answer anywhere without touching the settings.
#include "app/window_entry.h"
#include "host/paths.h"
#include "startup/settings.h"
#include "startup/terminal_run.h"

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The first word of the command line: leading characters with codes 1 to 32
// are skipped, and the word runs to the next character with a code 0 to 32.
std::string FirstArgument(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
        ++start;
    std::size_t end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
        ++end;
    return line.substr(start, end - start);
}

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool DisplayAvailable()
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

const char Usage[] =
    "Usage: dayspur [test | hide]\n"
    "Reminds of the events in the listed event files that fall today, lie a few\n"
    "days ahead or a few days behind, then opens the window to edit events.\n"
    "\n"
    "  test       test the listed event files and end; without a display each\n"
    "             reminder is a line on standard output\n"
    "  hide       start with the window minimised\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Only the first word of the command line counts, and case matters.\n";

int Print(const std::string& text)
{
    std::cout << text << std::flush;
    return std::cout ? 0 : 1;
}

// The window part is a module of its own, dayspur_window.so, opened here only
// when a window is to be shown, so that a terminal run maps no Qt library:
// loading and relocating Qt takes many times longer than the whole terminal
// test. A module was chosen over a second executable started in this one's
// place because the process stays the same: /proc/self/exe still names this
// executable, which gives the boxes their caption and the settings file its
// folder, and the exit status needs no handing on.
//
// The module is looked for beside the executable (the build tree, a portable
// folder), then in <libdir>/dayspur relative to it (installed). A program
// without that installed folder then takes the module where it was built, so
// that a copy of the built program in another folder still has its window;
// an installed program never reaches into a build tree. The folder is not
// left to the loader's run path, which would be searched for every library
// the executable needs as well.
std::string InstalledWindowFolder(const std::string& folder)
{
    // The executable's folder has no symbolic links in it, so ".." can be
    // taken away by the text alone.
    return std::filesystem::path(folder + DAYSPUR_WINDOW_FROM_BIN).lexically_normal().string();
}

std::vector<std::string> WindowModuleCandidates(const std::string& folder)
{
    std::vector<std::string> candidates;
    // Without its own folder the program never looks in the current one.
    if (!folder.empty()) {
        candidates.push_back(folder + "dayspur_window.so");
        candidates.push_back(InstalledWindowFolder(folder) + "/dayspur_window.so");
    }
    struct stat installed {};
    if (folder.empty() || ::stat(InstalledWindowFolder(folder).c_str(), &installed) != 0)
        candidates.push_back(DAYSPUR_WINDOW_BUILT);
    return candidates;
}

int CannotLoadWindow(const std::string& why)
{
    std::cerr << "dayspur: the window part cannot be loaded: " << why << ".\n";
    return 1;
}

int RunWindow(int argc, char** argv, const std::string& argument)
{
    const std::string folder = DirectoryPart(OwnExecutablePath());
    for (const std::string& path : WindowModuleCandidates(folder)) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return CannotLoadWindow(::dlerror());
        auto* run = reinterpret_cast<DayspurRunWindowFunction*>(::dlsym(module, DAYSPUR_WINDOW_ENTRY));
        if (!run)
            return CannotLoadWindow(::dlerror());
        return run(argc, argv, argument.c_str());
    }
    return CannotLoadWindow("dayspur_window.so is neither beside the program nor in " + InstalledWindowFolder(folder));
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write with EFBIG, reported as "Disk
    // full", instead of ending the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string argument = FirstArgument(argc, argv);
    if (argument == "--help")
        return Print(Usage);
    if (argument == "--version")
        return Print("dayspur " DAYSPUR_VERSION "\n");

    if (!DisplayAvailable()) {
        if (argument == "test")
            return RunTerminalTest(SettingsPath(), std::cout, std::cerr);
        std::cerr << "dayspur: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "\"dayspur test\" tests the listed event files in the terminal.\n";
        return 1;
    }
    return RunWindow(argc, argv, argument);
}
