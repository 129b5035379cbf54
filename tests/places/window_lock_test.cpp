// The lock a window holds beside its settings file: one holder at a time,
// released however its holder ends, a file left behind no obstacle.
#include "places/window_lock.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using State = WindowLock::State;

// Runs a child that takes the lock and then either ends or is killed.
void HoldInChildThatDies(const std::string& settings, bool killed)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WindowLock lock(settings);
        char taken = lock.Result() == State::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        if (killed)
            ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(taken, 'y');
    if (killed)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

TEST(WindowLockTest, OneHolderAtATime)
{
    TempDir dir;
    const std::string settings = dir.File("dayspur.dat");
    auto first = std::make_unique<WindowLock>(settings);
    EXPECT_EQ(first->Result(), State::Taken);
    EXPECT_TRUE(Exists(dir.File("dayspur.dat.lock")));
    // The settings file itself is never touched.
    EXPECT_FALSE(Exists(settings));

    WindowLock second(settings);
    EXPECT_EQ(second.Result(), State::Held);
    EXPECT_EQ(second.TryAgain(), State::Held);
    first.reset();
    EXPECT_EQ(second.TryAgain(), State::Taken);
}

TEST(WindowLockTest, ALockFileLeftBehindStopsNoStart)
{
    struct Case {
        const char* name;
        bool killed;
    };
    const Case cases[] = {
        {"its window ended", false},
        {"its window was killed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string settings = dir.File("dayspur.dat");
        HoldInChildThatDies(settings, c.killed);
        ASSERT_TRUE(Exists(dir.File("dayspur.dat.lock")));
        WindowLock lock(settings);
        EXPECT_EQ(lock.Result(), State::Taken);
    }
    // A file of that name with something in it is as good as an empty one.
    TempDir dir;
    WriteBytes(dir.File("dayspur.dat.lock"), "12345\n");
    EXPECT_EQ(WindowLock(dir.File("dayspur.dat")).Result(), State::Taken);
}

TEST(WindowLockTest, WhereNoLockCanBeHadTheWindowGoesOnWithout)
{
    TempDir dir;
    // A folder that does not exist (and is not the person's settings
    // folder, which would be made).
    EXPECT_EQ(WindowLock(dir.File("missing/dayspur.dat")).Result(), State::Unavailable);
    // A lock path that is a link is not followed.
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("dayspur.dat.lock").c_str()), 0);
    EXPECT_EQ(WindowLock(dir.File("dayspur.dat")).Result(), State::Unavailable);
    EXPECT_FALSE(Exists(dir.File("elsewhere")));
}
