// The program entry. It decides from the command line and the environment
// whether a window is to be shown; only then is the window part loaded.
// Without a display, "test" runs the start-up work in the terminal, and
// "--help" and "--version" answer anywhere without touching the settings.
// "--notify" sends the start's reminders to the desktop instead.
#include "app/notify_entry.h"
#include "app/window_entry.h"
#include "host/paths.h"
#include "startup/settings.h"
#include "startup/shown_record.h"
#include "startup/terminal_run.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// What the command line asks for. Every word "--notify" is taken out first,
// wherever it stands; of the words that remain only the first counts, so
// "dayspur test --notify" and "dayspur --notify test" both test. Words are
// split as the first word always was: characters with codes 0 to 32 end a
// word and are skipped before one.
struct CommandLine {
    std::string Argument;  // the first word that is not --notify, or empty
    bool Notify = false;   // reminders go to the desktop's notification service
    bool Once = false;     // each reminder once a day, missed ones caught up
};

CommandLine ReadCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    CommandLine command;
    bool first = true;
    std::size_t end = 0;
    for (;;) {
        std::size_t start = end;
        while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
            ++start;
        if (start == line.size())
            break;
        end = start;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
            ++end;
        std::string word = line.substr(start, end - start);
        if (word == "--notify")
            command.Notify = true;
        else if (word == "--once")
            command.Once = true;
        else if (first) {
            command.Argument = word;
            first = false;
        }
    }
    return command;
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
    "Usage: dayspur [test | hide] [--notify]\n"
    "Reminds of the events in the listed event files that fall today, lie a few\n"
    "days ahead or a few days behind, then opens the window to edit events.\n"
    "\n"
    "  test       test the listed event files and end; without a display each\n"
    "             reminder is a line on standard output\n"
    "  hide       start with the window minimised\n"
    "  --notify   send the reminders of the start to the desktop's notification\n"
    "             service as notifications instead of boxes or lines;\n"
    "             where no service answers they are shown as without it\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Every --notify is taken out of the command line first; of the words left\n"
    "only the first counts, and case matters.\n";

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
// folder, and the exit status needs no handing on. The notification part for
// the terminal, dayspur_notify.so, is a module for the same reason.
//
// A module is looked for beside the executable (the build tree, a portable
// folder), then in <libdir>/dayspur relative to it (installed). A program
// without that installed folder then takes the module where it was built, so
// that a copy of the built program in another folder still has its window;
// an installed program never reaches into a build tree. The folder is not
// left to the loader's run path, which would be searched for every library
// the executable needs as well.
std::string InstalledModuleFolder(const std::string& folder)
{
    // The executable's folder has no symbolic links in it, so ".." can be
    // taken away by the text alone.
    return std::filesystem::path(folder + DAYSPUR_MODULES_FROM_BIN).lexically_normal().string();
}

std::vector<std::string> ModuleCandidates(const std::string& folder, const std::string& name, const char* built)
{
    std::vector<std::string> candidates;
    // Without its own folder the program never looks in the current one.
    if (!folder.empty()) {
        candidates.push_back(folder + name);
        candidates.push_back(InstalledModuleFolder(folder) + "/" + name);
    }
    struct stat installed {};
    if (folder.empty() || ::stat(InstalledModuleFolder(folder).c_str(), &installed) != 0)
        candidates.push_back(built);
    return candidates;
}

// Opens the module, or returns null with why not.
void* OpenModule(const std::string& name, const char* built, std::string& why)
{
    const std::string folder = DirectoryPart(OwnExecutablePath());
    for (const std::string& path : ModuleCandidates(folder, name, built)) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            why = ::dlerror();
        return module;
    }
    why = name + " is neither beside the program nor in " + InstalledModuleFolder(folder);
    return nullptr;
}

template <typename Function>
Function* Entry(void* module, const char* name, std::string& why)
{
    auto* function = reinterpret_cast<Function*>(::dlsym(module, name));
    if (!function)
        why = ::dlerror();
    return function;
}

int CannotLoadWindow(const std::string& why)
{
    std::cerr << "dayspur: the window part cannot be loaded: " << why << ".\n";
    return 1;
}

int RunWindow(int argc, char** argv, const CommandLine& command)
{
    std::string why;
    void* module = OpenModule("dayspur_window.so", DAYSPUR_WINDOW_BUILT, why);
    if (!module)
        return CannotLoadWindow(why);
    auto* run = Entry<DayspurRunWindowFunction>(module, DAYSPUR_WINDOW_ENTRY, why);
    if (!run)
        return CannotLoadWindow(why);
    return run(argc, argv, command.Argument.c_str(), command.Notify);
}

// The desktop's notification service for the terminal. The module, and Qt
// with it, is opened at the first reminder to send, so a run with nothing
// due stays as light as one without --notify. A module that cannot be
// opened counts as a service that does not answer. Once opened, it is never
// closed: the program ends without taking Qt down (see main).
class TerminalNotifications {
public:
    bool Opened() const { return notifications_ != nullptr; }

    DesktopAnswer Send(const std::vector<std::string>& texts)
    {
        if (!notifications_ && !Open())
            return {0, "the notification part cannot be loaded: " + why_};
        std::vector<const char*> data;
        std::vector<unsigned long> sizes;
        for (const std::string& text : texts) {
            data.push_back(text.data());
            sizes.push_back(text.size());
        }
        unsigned long taken = 0;
        const char* why = send_(notifications_, data.data(), sizes.data(), texts.size(), &taken);
        return {taken, why ? why : ""};
    }

private:
    bool Open()
    {
        if (!why_.empty())
            return false;
        void* module = OpenModule("dayspur_notify.so", DAYSPUR_NOTIFY_BUILT, why_);
        if (!module)
            return false;
        auto* open = Entry<DayspurOpenNotificationsFunction>(module, DAYSPUR_NOTIFY_OPEN, why_);
        send_ = Entry<DayspurSendNotificationsFunction>(module, DAYSPUR_NOTIFY_SEND, why_);
        if (!open || !send_)
            return false;
        notifications_ = open();
        return true;
    }

    DayspurNotifications* notifications_ = nullptr;
    DayspurSendNotificationsFunction* send_ = nullptr;
    std::string why_;
};

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write with EFBIG, reported as "Disk
    // full", instead of ending the program in the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command = ReadCommandLine(argc, argv);
    if (command.Argument == "--help")
        return Print(Usage);
    if (command.Argument == "--version")
        return Print("dayspur " DAYSPUR_VERSION "\n");

    if (!DisplayAvailable()) {
        if (command.Argument == "test") {
            const std::string settings = SettingsPath();
            std::optional<std::string> record;
            if (command.Once)
                record = ShownRecordPath(settings);
            if (!command.Notify)
                return RunTerminalTest(settings, std::cout, std::cerr, {}, record);
            TerminalNotifications notifications;
            int status = RunTerminalTest(settings, std::cout, std::cerr,
                                         [&notifications](const std::vector<std::string>& texts) { return notifications.Send(texts); },
                                         record);
            if (notifications.Opened()) {
                // Once Qt's D-Bus part has run, its own thread may still be
                // reading from the bus while Qt is taken down, and Qt then
                // prints warnings of its own on standard error. Nothing is
                // left to do or to write but the streams, so the program ends
                // here, without that teardown.
                std::cout.flush();
                std::cerr.flush();
                std::fflush(nullptr);
                ::_exit(status);
            }
            return status;
        }
        std::cerr << "dayspur: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "\"dayspur test\" tests the listed event files in the terminal.\n";
        return 1;
    }
    return RunWindow(argc, argv, command);
}
