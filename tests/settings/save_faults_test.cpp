// How both saves (an event file, the settings file) hold up when the system
// fails them: every system call a save makes is made to fail in turn, and
// after each the target holds exactly its old or its new bytes, the message
// is the one for the cause, and no other file is left in the folder.
#include "events/event_table.h"
#include "host/failure.h"
#include "host/file_io.h"
#include "settings/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Fault { None, ErrorNumber, Interrupted, ShortWrite, NothingWritten, Kill };

// How the save makes its new file: an unnamed scratch file, a named one (a
// file system without unnamed files, played by refusing O_TMPFILE), or none
// at all, where the folder takes no new file and the file is written in
// place (played by refusing every new file with EACCES).
enum class Way { Unnamed, Named, InPlace };

const char* NameOf(Way way)
{
    return way == Way::Unnamed ? "unnamed scratch files"
           : way == Way::Named ? "a file system without unnamed files"
                               : "a folder that takes no new file";
}

// The calls of the host, counted and logged by name; the call numbered
// failAt gets the fault.
struct Plan {
    int failAt;
    Fault fault;
    int error;
    Way way;
};

Plan Clean(Way way) { return {0, Fault::None, 0, way}; }

struct Injection {
    Plan plan;
    int calls;
    std::vector<std::string> log;
};

Injection injection;
const FileSystemCalls host = HostFileSystemCalls();

bool IsFolder(int fd)
{
    struct stat info { };
    return host.FStat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Logs the call and tells whether it is the one to fail. Kill ends the
// process right there, as a crash or a power cut would.
bool Hit(std::string name)
{
    injection.log.push_back(std::move(name));
    if (++injection.calls != injection.plan.failAt)
        return false;
    if (injection.plan.fault == Fault::Kill)
        ::raise(SIGKILL);
    return true;
}

// The result of a call that fails: -1 with the fault's errno.
int Failed()
{
    errno = injection.plan.fault == Fault::Interrupted ? EINTR : injection.plan.error;
    return -1;
}

FileSystemCalls InjectingCalls()
{
    FileSystemCalls calls {};
    calls.Open = [](const char* path, int flags, mode_t mode) {
        return Hit("open") ? Failed() : host.Open(path, flags, mode);
    };
    calls.OpenAt = [](int folder, const char* path, int flags, mode_t mode) {
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        const bool named = !unnamed && (flags & O_CREAT);
        if (Hit(unnamed                 ? "openat unnamed"
                : named                 ? "openat scratch"
                : (flags & O_DIRECTORY) ? "openat folder"
                                        : "openat file"))
            return Failed();
        if ((unnamed || named) && injection.plan.way == Way::InPlace) {
            errno = EACCES;
            return -1;
        }
        if (unnamed && injection.plan.way == Way::Named) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return host.OpenAt(folder, path, flags, mode);
    };
    calls.Stat = [](const char* path, struct stat* info) { return Hit("stat") ? Failed() : host.Stat(path, info); };
    calls.FStat = [](int fd, struct stat* info) { return Hit("fstat") ? Failed() : host.FStat(fd, info); };
    calls.FStatAt = [](int folder, const char* path, struct stat* info, int flags) {
        return Hit("fstatat") ? Failed() : host.FStatAt(folder, path, info, flags);
    };
    calls.ReadLinkAt = [](int folder, const char* path, char* buffer, std::size_t size) -> ssize_t {
        return Hit("readlinkat") ? Failed() : host.ReadLinkAt(folder, path, buffer, size);
    };
    calls.FTruncate = [](int fd, off_t length) { return Hit("ftruncate") ? Failed() : host.FTruncate(fd, length); };
    calls.FChown
        = [](int fd, uid_t owner, gid_t group) { return Hit("fchown") ? Failed() : host.FChown(fd, owner, group); };
    calls.Read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
        return Hit("read") ? Failed() : host.Read(fd, buffer, size);
    };
    calls.Write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
        if (!Hit("write"))
            return host.Write(fd, buffer, size);
        if (injection.plan.fault == Fault::ShortWrite)
            return host.Write(fd, buffer, size / 2 + 1);
        if (injection.plan.fault == Fault::NothingWritten)
            return 0;
        return Failed();
    };
    calls.FChmod = [](int fd, mode_t mode) { return Hit("fchmod") ? Failed() : host.FChmod(fd, mode); };
    calls.FSync = [](int fd) { return Hit(IsFolder(fd) ? "fsync folder" : "fsync file") ? Failed() : host.FSync(fd); };
    calls.LinkAt = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        return Hit("linkat") ? Failed() : host.LinkAt(fromFolder, from, toFolder, to, flags);
    };
    calls.RenameAt = [](int fromFolder, const char* from, int toFolder, const char* to) {
        return Hit("renameat") ? Failed() : host.RenameAt(fromFolder, from, toFolder, to);
    };
    calls.UnlinkAt = [](int folder, const char* path, int flags) {
        return Hit("unlinkat") ? Failed() : host.UnlinkAt(folder, path, flags);
    };
    // Linux releases the descriptor whatever close reports.
    calls.Close = [](int fd) {
        std::string name = IsFolder(fd) ? "close folder" : "close file";
        int result = host.Close(fd);
        return Hit(name) ? Failed() : result;
    };
    return calls;
}

class InjectedCalls {
public:
    explicit InjectedCalls(Plan plan)
    {
        injection = {plan, 0, {}};
        previous_ = SetFileSystemCalls(InjectingCalls());
    }
    ~InjectedCalls() { SetFileSystemCalls(previous_); }
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;

private:
    FileSystemCalls previous_;
};

bool HasUnnamedFiles(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// One of the two saves: the bytes the target holds before and after it.
struct Save {
    const char* name;
    std::string fileName;
    std::string oldBytes;
    std::string newBytes;
    std::function<void(const std::string& path)> run;
};

// count events of this message, numbered, on days that follow each other.
std::vector<EventEntry> EventsOf(int count, const std::string& message)
{
    std::vector<EventEntry> events;
    for (int n = 1; n <= count; ++n)
        events.push_back({message + " " + std::to_string(n), 728000.0 + n});
    return events;
}

EventTable TableOf(const std::vector<EventEntry>& events)
{
    EventTable table;
    int n = 0;
    for (const EventEntry& event : events) {
        NewEvent(table, ++n);
        table[n].SetMessage(event.Message);
        table[n].SetDate(event.Date);
    }
    table.NumEvents = static_cast<std::int16_t>(n);
    return table;
}

std::vector<Save> BothSaves()
{
    static const EventTable newEvents = TableOf(EventsOf(MaxEvents, "new"));
    Settings settings = DefaultSettings();
    settings.BeforeDays = -56;
    settings.FilesToTest = {"/home/ann/a.evt", "/home/ann/b.evt"};
    return {
        {"400 events over 400 others", "dates.evt", EventFileBytes(EventsOf(MaxEvents, "old")),
         EventFileBytes(EventsOf(MaxEvents, "new")), [](const std::string& path) { WriteEventFile(newEvents, path); }},
        {"the settings file over an older one", "dayspur.dat", "/old.evt\r\n3\r\n3\r\nT\r\nT\r\nT\r\n",
         "\r\n-56\r\n3\r\nF\r\nF\r\nT\r\n/home/ann/a.evt\r\n/home/ann/b.evt\r\n",
         [settings](const std::string& path) { WriteSettings(path, settings); }},
    };
}

struct Outcome {
    std::string message;
    std::vector<std::string> log;
};

Outcome RunSave(const Save& save, const std::string& path, Plan plan)
{
    InjectedCalls calls(plan);
    std::string message = FailureOf([&] { save.run(path); });
    return {message, injection.log};
}

std::string Joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& name : log)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

struct FaultCase {
    const char* name;
    Fault fault;
    int error;
    const char* message; // "no failure" where the save must succeed all the same
};

const FaultCase Faults[] = {
    {"no space", Fault::ErrorNumber, ENOSPC, "Disk full"},
    {"an I/O error", Fault::ErrorNumber, EIO, "I/O error 5"},
    {"access denied", Fault::ErrorNumber, EACCES, "File access denied"},
    {"interrupted by a signal", Fault::Interrupted, 0, "no failure"},
    {"a short write", Fault::ShortWrite, 0, "no failure"},
    {"a write that stores nothing", Fault::NothingWritten, 0, "Disk full"},
};

} // namespace

// Written in place, a save can leave the file short only once it has been
// emptied, and then its failure says so.
TEST(SaveFaults, EveryFailingCallLeavesTheOldOrTheNewFileAndNothingElse)
{
    for (const Save& save : BothSaves()) {
        SCOPED_TRACE(save.name);
        for (Way way : {Way::Unnamed, Way::Named, Way::InPlace}) {
            SCOPED_TRACE(NameOf(way));
            TempDir dir;
            const std::string path = dir.File(save.fileName);
            auto reset = [&] {
                std::filesystem::remove_all(dir.Path());
                std::filesystem::create_directory(dir.Path());
                WriteBytes(path, save.oldBytes);
                ::chmod(path.c_str(), 0640);
            };

            reset();
            const Outcome clean = RunSave(save, path, Clean(way));
            ASSERT_EQ(clean.message, "no failure");
            ASSERT_EQ(ReadBytes(path), save.newBytes);
            const std::vector<std::string>& calls = clean.log;
            auto at = [&calls](const char* name) {
                return static_cast<int>(std::find(calls.begin(), calls.end(), name) - calls.begin()) + 1;
            };
            const bool unnamed = at("linkat") <= static_cast<int>(calls.size());
            EXPECT_EQ(unnamed, way == Way::Unnamed && HasUnnamedFiles(dir.Path())) << Joined(calls);
            if (way == Way::Unnamed && !unnamed) {
                std::printf(
                    "The temporary folder's file system has no unnamed files: only named scratch files are tried.\n");
                continue;
            }
            // The call from which on the target holds the new bytes, and, in
            // place, the one after which it may be short.
            const int renameAt = at("renameat");
            const int emptiedAt = at("ftruncate");
            ASSERT_NE(way == Way::InPlace ? emptiedAt : renameAt, static_cast<int>(calls.size()) + 1) << Joined(calls);

            for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
                const std::string& call = calls[k - 1];
                SCOPED_TRACE("call " + std::to_string(k) + " of " + Joined(calls));
                for (const FaultCase& f : Faults) {
                    if ((f.fault == Fault::ShortWrite || f.fault == Fault::NothingWritten) && call != "write")
                        continue;
                    SCOPED_TRACE(f.name);
                    reset();
                    Outcome outcome = RunSave(save, path, {k, f.fault, f.error, way});
                    // A folder that refuses the new file makes a save in place.
                    const bool refusedNewFile
                        = (call == "openat unnamed" || call == "openat scratch") && f.error == EACCES;
                    const bool mayBeShort = way == Way::InPlace && k > emptiedAt && call != "close folder";
                    std::string message = refusedNewFile ? "no failure" : f.message;
                    if (message != "no failure" && mayBeShort)
                        message += InPlaceNote;
                    EXPECT_EQ(outcome.message, message);
                    const std::string bytes = ReadBytes(path);
                    if (outcome.message == "no failure" || (way != Way::InPlace && k > renameAt)
                        || call == "close folder")
                        EXPECT_EQ(bytes, save.newBytes);
                    else if (mayBeShort)
                        EXPECT_TRUE(save.newBytes.starts_with(bytes)) << "the file holds other bytes";
                    else
                        EXPECT_TRUE(bytes == save.oldBytes)
                            << "the target holds " << (bytes == save.newBytes ? "the new bytes" : "other bytes");
                    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string> {save.fileName}));
                    struct stat info { };
                    ::stat(path.c_str(), &info);
                    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the target keeps its permission bits";
                }
            }
        }
    }
}

// The content is on disk before it takes the target's name, and the rename
// is on disk before the save reports success.
TEST(SaveFaults, TheContentAndThenTheRenameAreFlushed)
{
    TempDir dir;
    for (const Save& save : BothSaves()) {
        SCOPED_TRACE(save.name);
        const std::string path = dir.File(save.fileName);
        WriteBytes(path, save.oldBytes);
        const Outcome outcome = RunSave(save, path, Clean(Way::Unnamed));
        ASSERT_EQ(outcome.message, "no failure");
        const std::vector<std::string>& log = outcome.log;
        auto at = [&](const char* name) { return std::find(log.begin(), log.end(), name) - log.begin(); };
        const auto rename = at("renameat");
        ASSERT_LT(rename, static_cast<long>(log.size())) << Joined(log);
        EXPECT_LT(at("fsync file"), rename) << Joined(log);
        EXPECT_GT(at("fsync folder"), rename) << Joined(log);
        EXPECT_LT(at("fsync folder"), static_cast<long>(log.size())) << Joined(log);
    }
}

// A save killed at any call leaves the old file or the new one. With unnamed
// scratch files it leaves nothing else either; a file system without them
// can keep one hidden scratch file of a fixed-length name, which the next
// save into the folder removes.
TEST(SaveFaults, AKilledSaveLeavesTheOldOrTheNewFile)
{
    for (const Save& save : BothSaves()) {
        SCOPED_TRACE(save.name);
        for (Way way : {Way::Unnamed, Way::Named}) {
            SCOPED_TRACE(NameOf(way));
            const bool noUnnamedFiles = way == Way::Named;
            TempDir dir;
            const std::string path = dir.File(save.fileName);
            WriteBytes(path, save.oldBytes);
            const Outcome clean = RunSave(save, path, Clean(way));
            const std::vector<std::string>& calls = clean.log;
            const bool unnamed = std::find(calls.begin(), calls.end(), "linkat") != calls.end();
            EXPECT_EQ(unnamed, !noUnnamedFiles && HasUnnamedFiles(dir.Path())) << Joined(calls);
            if (!noUnnamedFiles && !unnamed)
                continue;
            const auto linked = std::find(calls.begin(), calls.end(), noUnnamedFiles ? "openat scratch" : "linkat");
            const auto renamed = std::find(calls.begin(), calls.end(), "renameat");
            for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
                SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + Joined(calls));
                WriteBytes(path, save.oldBytes);
                const std::string ended = RunInChild([&] {
                    InjectedCalls injected({k, Fault::Kill, 0, way});
                    save.run(path);
                    return std::string("the save ran to its end");
                });
                ASSERT_EQ(ended, "child failed: ended by signal " + std::to_string(SIGKILL));
                // The kill comes before call k is made.
                const bool replaced = k > renamed - calls.begin() + 1;
                EXPECT_TRUE(ReadBytes(path) == (replaced ? save.newBytes : save.oldBytes));
                std::set<std::string> names = NamesIn(dir.Path());
                names.erase(save.fileName);
                const bool scratchMayStay = k > linked - calls.begin() + 1 && !replaced;
                if (!scratchMayStay || names.empty()) {
                    EXPECT_TRUE(names.empty()) << "left behind: " << *names.begin();
                } else {
                    ASSERT_EQ(names.size(), 1u);
                    EXPECT_EQ(names.begin()->size(), std::string(".dayspur-12345678").size()) << *names.begin();
                    EXPECT_EQ(names.begin()->front(), '.') << "a scratch file is hidden";
                    // The next save into the folder takes it away.
                    EXPECT_EQ(RunSave(save, path, Clean(way)).message, "no failure");
                    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string> {save.fileName}));
                    std::filesystem::remove(dir.File(*names.begin()));
                }
            }
        }
    }
}

// Without unnamed files the scratch name's length is fixed too, so names up
// to the file system's limit are saved in both ways.
TEST(SaveFaults, LongNamesAreSavedWithoutUnnamedFiles)
{
    TempDir dir;
    const std::string name(255, 'n');
    WriteBytes(dir.File(name), "old");
    Save save {"long name", name, "old", "new", [](const std::string& path) { ReplaceFile(path, "new"); }};
    EXPECT_EQ(RunSave(save, dir.File(name), Clean(Way::Named)).message, "no failure");
    EXPECT_EQ(ReadBytes(dir.File(name)), "new");
    EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string> {name}));
}
