// The lock beside an event file: waited for while another run holds it, a
// failure that says so when it is not given up in time, and no lock at all
// where the folder takes no lock file, so that a save there still goes on.
#include "events/event_file_lock.h"
#include "host/failure.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(EventFileLock, WaitsForTheHolderAndFailsWhenItStays)
{
    TempDir dir;
    const std::string events = dir.File("events.evt");
    {
        FileLock other(events + ".lock");
        ASSERT_EQ(other.Result(), FileLock::State::Taken);
        try {
            EventFileLock lock(events, std::chrono::milliseconds(50));
            ADD_FAILURE() << "the lock was taken while another held it";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.Message(), "The event file is being written by another run");
        }
    }
    EventFileLock lock(events, std::chrono::milliseconds(50));
    EXPECT_TRUE(Exists(events + ".lock"));
}

TEST(EventFileLock, AFolderThatTakesNoLockFileLeavesTheRunToGoOn)
{
    TempDir dir;
    ASSERT_EQ(::symlink("/nowhere", dir.File("planted.evt.lock").c_str()), 0);
    EXPECT_NO_THROW(EventFileLock(dir.File("planted.evt"), std::chrono::milliseconds(50)));
}
