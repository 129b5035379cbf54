// The one lock taker: one holder at a time, a bounded wait for a holder to
// let go, and no lock through a link or on anything but a regular file.
#include "host/file_lock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using State = FileLock::State;

// Each FileLock opens the file anew, so two in one process contend as two
// processes would.
TEST(FileLockTest, OneHolderAtATimeAndTheWaitIsBounded)
{
    TempDir dir;
    const std::string path = dir.File("events.evt.lock");
    auto first = std::make_unique<FileLock>(path);
    ASSERT_EQ(first->Result(), State::Taken);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto before = std::chrono::steady_clock::now();
    FileLock second(path, 100ms);
    EXPECT_EQ(second.Result(), State::Held);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 100ms);
    EXPECT_EQ(second.TryAgain(), State::Held);
    first.reset();
    EXPECT_EQ(second.TryAgain(), State::Taken);
}

TEST(FileLockTest, AWaitEndsWhenTheHolderLetsGo)
{
    TempDir dir;
    const std::string path = dir.File("shown.lock");
    FileLock first(path);
    ASSERT_EQ(first.Result(), State::Taken);
    std::thread release([&first] {
        std::this_thread::sleep_for(50ms);
        first.Release();
    });
    FileLock second(path, 10s);
    release.join();
    EXPECT_EQ(second.Result(), State::Taken);
}

TEST(FileLockTest, OnlyARegularFileOfItsOwnIsLocked)
{
    TempDir dir;
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("link.lock").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.lock").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo.lock").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"a symbolic link, never followed", dir.File("link.lock"), EACCES},
        {"a folder", dir.File("folder.lock"), EISDIR},
        {"a named pipe", dir.File("fifo.lock"), EACCES},
        {"a missing folder", dir.File("missing/x.lock"), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLock lock(c.path, 50ms);
        EXPECT_EQ(lock.Result(), State::Unavailable);
        EXPECT_EQ(lock.ErrorNumber(), c.error);
    }
    EXPECT_FALSE(Exists(dir.File("elsewhere")));
}
