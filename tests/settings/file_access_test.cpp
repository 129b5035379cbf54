// Only regular files are read or replaced. A FIFO, a device, a socket or a
// folder where an event file or the settings file should be fails at once
// with "File access denied", is left as it was, and never holds the program
// up: each case runs in a child that a watchdog ends.
#include "events/event_table.h"
#include "host/failure.h"
#include "host/paths.h"
#include "settings/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs fn in a child that a watchdog ends ("did not end") and that may not
// grow without bound either, so that a reader that never meets an end fails
// instead of filling the memory.
std::string InWatchedChild(const std::function<std::string()>& fn)
{
    return RunInChild(fn, {.AlarmSeconds = 10, .DataLimitMb = 512});
}

// A socket bound at path, as a running service leaves one.
int BindSocket(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind a socket at " + path);
    return fd;
}

// What the file is now: its kind, and a regular file's bytes.
std::string Kind(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return "gone";
    if (S_ISFIFO(info.st_mode))
        return "FIFO";
    if (S_ISSOCK(info.st_mode))
        return "socket";
    if (S_ISDIR(info.st_mode))
        return "folder";
    if (S_ISCHR(info.st_mode))
        return "device";
    if (S_ISLNK(info.st_mode))
        return "link";
    return "file: " + ReadBytes(path);
}

class FileAccess : public ::testing::Test {
protected:
    FileAccess()
    {
        ::mkfifo(fifo.c_str(), 0666);
        ::mkfifo(fifoWithWriter.c_str(), 0666);
        // A writer that holds the FIFO open and never writes: a blocking
        // read would wait for it for ever.
        writer = ::open(fifoWithWriter.c_str(), O_RDWR | O_NONBLOCK);
        socketFd = BindSocket(socket);
        ::mkdir(folder.c_str(), 0755);
        ::symlink("fifo.evt", linkToFifo.c_str());
        ::symlink("loop-b.evt", loopA.c_str());
        ::symlink("loop-a.evt", loopB.c_str());
    }

    ~FileAccess() override
    {
        ::close(writer);
        ::close(socketFd);
    }

    TempDir dir;
    std::string fifo = dir.File("fifo.evt");
    std::string fifoWithWriter = dir.File("fifo-with-writer.evt");
    std::string socket = dir.File("socket.evt");
    std::string folder = dir.File("folder.evt");
    std::string linkToFifo = dir.File("link-to-fifo.evt");
    std::string loopA = dir.File("loop-a.evt");
    std::string loopB = dir.File("loop-b.evt");
    int writer = -1;
    int socketFd = -1;
};

} // namespace

TEST_F(FileAccess, OnlyRegularFilesAreLoaded)
{
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"a FIFO", fifo, "File access denied"},
        {"a FIFO with a writer that never writes", fifoWithWriter, "File access denied"},
        {"a link to a FIFO", linkToFifo, "File access denied"},
        {"a socket", socket, "File access denied"},
        {"a folder", folder, "File access denied"},
        {"an endless device", "/dev/zero", "File access denied"},
        {"an empty device", "/dev/null", "File access denied"},
        {"a loop of links", loopA, "Invalid filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(FileFound(c.path)) << "a listed file of this kind is never tested";
        std::string outcome = InWatchedChild([&] {
            FixedClock clock {1997, 3, 10};
            EventTable table;
            NewEvent(table, 1);
            table[1].SetMessage("kept");
            table.NumEvents = 1;
            std::string message = FailureOf([&] { OpenEventFile(table, c.path); });
            return message + ", " + std::to_string(table.NumEvents) + " " + table[1].Message();
        });
        EXPECT_EQ(outcome, std::string(c.message) + ", 1 kept") << "events";
        outcome = InWatchedChild([&] {
            EventTable table;
            NewEvent(table, 1);
            table[1].SetMessage("kept");
            table.NumEvents = 1;
            const bool loaded = LoadListedFileToTest(table, c.path);
            return std::string(loaded ? "loaded" : "left out") + ", " + std::to_string(table.NumEvents) + " "
                   + table[1].Message();
        });
        EXPECT_EQ(outcome, "left out, 1 kept") << "a listed file, found by the look-up alone";
        outcome = InWatchedChild([&] {
            Settings settings;
            return FailureOf([&] { ReadSettings(c.path, settings); });
        });
        EXPECT_EQ(outcome, c.message) << "settings";
    }
}

TEST_F(FileAccess, OnlyRegularFilesAreReplaced)
{
    ::mkfifo(dir.File("fifo-with-reader.evt").c_str(), 0666);
    int reader = ::open(dir.File("fifo-with-reader.evt").c_str(), O_RDONLY | O_NONBLOCK);
    struct Case {
        const char* name;
        std::string path;
        std::string kind;
        const char* message;
    };
    const Case cases[] = {
        {"a FIFO without a reader", fifo, "FIFO", "File access denied"},
        {"a FIFO with a reader", dir.File("fifo-with-reader.evt"), "FIFO", "File access denied"},
        {"a link to a FIFO", linkToFifo, "link", "File access denied"},
        {"a socket", socket, "socket", "File access denied"},
        {"a folder", folder, "folder", "File access denied"},
        {"a loop of links", loopA, "link", "Invalid filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcome = InWatchedChild([&] {
            EventTable table;
            NewEvent(table, 1);
            table.NumEvents = 1;
            return FailureOf([&] { WriteEventFile(table, c.path); });
        });
        EXPECT_EQ(outcome, c.message) << "events";
        outcome = InWatchedChild([&] { return FailureOf([&] { WriteSettings(c.path, DefaultSettings()); }); });
        EXPECT_EQ(outcome, c.message) << "settings";
        EXPECT_EQ(Kind(c.path), c.kind);
    }
    ::close(reader);
    EXPECT_EQ(Kind(fifo), "FIFO") << "the link still names the FIFO";
}

// A load only reads: a file that may not be written loads, and a save over
// it still fails.
TEST_F(FileAccess, ReadOnlyFilesLoadAndAreNotReplaced)
{
    const std::string events = dir.File("protected.evt");
    const std::string settingsPath = dir.File("dayspur.dat");
    MakeEventFile(events, {{"protected", SerialOfDay(1990, 3, 10)}});
    WriteBytes(settingsPath, events + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
    ::chmod(events.c_str(), 0444);
    ::chmod(settingsPath.c_str(), 0444);
    std::string outcome = RunInChild(
        [&] {
            EventTable table;
            std::string load = FailureOf([&] { OpenEventFile(table, events); });
            if (load != "no failure" || table.NumEvents != 1)
                return "load: " + load + ", " + std::to_string(table.NumEvents) + " events";
            std::string save = FailureOf([&] { WriteEventFile(table, events); });
            Settings settings;
            std::string read = FailureOf([&] { ReadSettings(settingsPath, settings); });
            std::string write = FailureOf([&] { WriteSettings(settingsPath, settings); });
            return "load: " + load + ", " + std::to_string(table.NumEvents) + " " + table[1].Message()
                   + "\nsave: " + save + "\nread: " + read + ", current " + FileNamePart(settings.EventFileName)
                   + "\nwrite: " + write;
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "load: no failure, 1 protected\n"
                       "save: File access denied\n"
                       "read: no failure, current protected.evt\n"
                       "write: File access denied");
    EXPECT_EQ(ReadBytes(events), EventFileBytes({{"protected", SerialOfDay(1990, 3, 10)}}));
}
