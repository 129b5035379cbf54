#include "commands/files_command.h"

#include "host/failure.h"
#include "host/paths.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"
#include "places/settings_path.h"
#include "places/window_lock.h"
#include "settings/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const char* const FilesUsage = TrMark("Usage: dayspur files [add PATH... | remove PATH...]\n");

int Misuse(TextOut& err, const std::string& message)
{
    ReportTerminalFailure(err, "", message);
    err << Tr(FilesUsage);
    err.Flush();
    return 2;
}

// The list as the settings file holds it, every line as it stands. A file
// that is not there yet holds the defaults.
bool ReadList(const std::string& settingsPath, Settings& settings, TextOut& err)
{
    settings = DefaultSettings();
    return RunGuarded(
        [&] {
            CheckSettingsPlace(settingsPath, err);
            if (FileFound(settingsPath))
                ReadSettings(settingsPath, settings, ListedFiles::AsListed);
        },
        [&](const std::string& message) { ReportTerminalFailure(err, settingsPath, MessageToUtf8(message)); });
}

int PrintList(const std::string& settingsPath, TextOut& out, TextOut& err)
{
    Settings settings;
    if (!ReadList(settingsPath, settings, err))
        return 1;
    for (const std::string& path : settings.FilesToTest)
        out << Utf8ToTerminalText(path) << '\n';
    out.Flush();
    return out ? 0 : 1;
}

// A calendar or CSV file (or a vCard file by another ending than .vcf)
// listed would be read as an event file and fail at every test: it is
// imported into one instead.
bool ImportedNotListed(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return false; // a folder of contacts, whatever its name
    std::string ending = path.substr(std::min(path.rfind('.'), path.size()));
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending == ".ics" || ending == ".csv" || ending == ".ical" || ending == ".vcard";
}

// Adds each path that is there and not yet listed; says why for each other.
bool AddPaths(Settings& settings, const std::vector<std::string>& paths, TextOut& err)
{
    bool all = true;
    for (const std::string& given : paths) {
        const std::string path = AbsoluteListedPath(given);
        if (ImportedNotListed(path)) {
            ReportTerminalFailure(err, "",
                                  Filled(Tr("%s is not an event file: %s"),
                                         {Utf8ToTerminalText(given), Tr(TrMark("dayspur import FILE EVENTFILE"))}));
            all = false;
            continue;
        }
        const bool added = RunGuarded(
            [&] {
                CheckKeepableName(path);
                if (!ListedFileFound(path))
                    FailFileError(ENOENT, path);
            },
            [&](const std::string& message) { ReportTerminalFailure(err, given, MessageToUtf8(message)); });
        all = all && added;
        auto& list = settings.FilesToTest;
        if (added && std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(path);
    }
    return all;
}

// Takes each path out, as given or as its absolute path; says so for each
// that is not on the list.
bool RemovePaths(Settings& settings, const std::vector<std::string>& paths, TextOut& err)
{
    bool all = true;
    auto& list = settings.FilesToTest;
    for (const std::string& given : paths) {
        const std::string path = AbsoluteListedPath(given);
        const auto listed = [&](const std::string& name) { return name == given || name == path; };
        if (std::find_if(list.begin(), list.end(), listed) == list.end()) {
            ReportTerminalFailure(err, "", Filled(Tr("%s is not on Files to Test"), {Utf8ToTerminalText(given)}));
            all = false;
            continue;
        }
        list.erase(std::remove_if(list.begin(), list.end(), listed), list.end());
    }
    return all;
}

// An import holds the lock only for as long as it writes the list; a window
// holds it for as long as it is open. The first is waited for, up to a
// second.
void WaitOutAnImport(WindowLock& lock)
{
    for (int tries = 0; tries < 50 && lock.Result() == WindowLock::State::Held; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.TryAgain();
    }
}

int ChangeList(bool add, const std::vector<std::string>& paths, const std::string& settingsPath, TextOut& err)
{
    // The window keeps the settings it read and writes them at its close, so
    // a list changed beside an open window would be lost then.
    WindowLock lock(settingsPath);
    WaitOutAnImport(lock);
    if (lock.Result() == WindowLock::State::Held) {
        ReportTerminalFailure(err, "", Tr("Dayspur is open: change Files to Test in its window"));
        return 1;
    }
    Settings settings;
    if (!ReadList(settingsPath, settings, err))
        return 1;
    const std::vector<std::string> before = settings.FilesToTest;
    bool all = add ? AddPaths(settings, paths, err) : RemovePaths(settings, paths, err);
    if (settings.FilesToTest != before)
        all = RunGuarded(
                  [&] { WriteSettings(settingsPath, settings); },
                  [&](const std::string& message) { ReportTerminalFailure(err, settingsPath, MessageToUtf8(message)); })
              && all;
    return all ? 0 : 1;
}

} // namespace

Listing ListFileToTest(const std::string& path, const std::string& settingsPath, TextOut& err)
{
    WindowLock lock(settingsPath);
    WaitOutAnImport(lock);
    if (lock.Result() == WindowLock::State::Held)
        return Listing::WindowOpen;
    Settings settings;
    if (!ReadList(settingsPath, settings, err))
        return Listing::Failed;
    // Listed by this name, or by another that leads to the same file.
    struct stat file { };
    const bool found = ::stat(path.c_str(), &file) == 0;
    const auto same = [&](const std::string& listed) {
        struct stat other { };
        return AbsoluteListedPath(listed) == path
               || (found && ::stat(listed.c_str(), &other) == 0 && other.st_dev == file.st_dev
                   && other.st_ino == file.st_ino);
    };
    auto& list = settings.FilesToTest;
    if (std::any_of(list.begin(), list.end(), same))
        return Listing::AlreadyListed;
    list.push_back(path);
    const bool written = RunGuarded(
        [&] { WriteSettings(settingsPath, settings); },
        [&](const std::string& message) { ReportTerminalFailure(err, settingsPath, MessageToUtf8(message)); });
    return written ? Listing::Added : Listing::Failed;
}

std::string AbsoluteListedPath(const std::string& path)
{
    std::filesystem::path absolute(path);
    if (absolute.is_relative()) {
        std::error_code error;
        absolute = std::filesystem::current_path(error) / absolute;
    }
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

int RunFilesCommand(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out, TextOut& err)
{
    if (words.empty())
        return PrintList(settingsPath, out, err);
    const std::string& verb = words.front();
    if (verb != "add" && verb != "remove")
        return Misuse(err, Filled(Tr("files takes add or remove, not \"%s\""), {Utf8ToTerminalText(verb)}));
    if (words.size() < 2)
        return Misuse(err, Filled(Tr("files %s takes one PATH or more"), {verb}));
    return ChangeList(verb == "add", {words.begin() + 1, words.end()}, settingsPath, err);
}
