// One window for each settings file, in the window: a start that finds the
// lock held and cannot reach the window shows the box, one that finds the
// window closing becomes the window, and a file given from outside is
// opened as Open does.
#include "dbus/private_bus.h"
#include "places/window_lock.h"
#include "toolkit/exit_edit.h"
#include "window/one_window.h"
#include "window_fixture.h"

#include <QProcess>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class OneWindowTest : public WindowFixture { };

} // namespace

TEST_F(OneWindowTest, AStartThatFindsTheLockHeldShowsTheBox)
{
    WindowLock held(SettingsFile());
    ASSERT_EQ(held.Result(), WindowLock::State::Taken);
    // Not on the bus: nothing to hand over to.
    OneWindow second(SettingsFile(), false);
    EXPECT_EQ(second.Claim("", prompts), std::optional<int>(1));
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"Dayspur is already running"});
    EXPECT_FALSE(Exists(SettingsFile()));

    // With the lock free the start is the window.
    prompts.Clear();
    OneWindow first(dir.File("other.dat"), false);
    EXPECT_EQ(first.Claim("", prompts), std::nullopt);
    EXPECT_TRUE(prompts.Log.empty());
}

TEST_F(OneWindowTest, AStartThatFindsTheWindowClosingBecomesTheWindow)
{
    PrivateBus bus(dir.Path());
    // The closing window has given its name on the bus up and holds the
    // lock a moment longer.
    auto closing = std::make_unique<WindowLock>(SettingsFile());
    ASSERT_EQ(closing->Result(), WindowLock::State::Taken);
    std::thread ends([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        closing.reset();
    });
    OneWindow second(SettingsFile(), true, bus.Address());
    const std::optional<int> claimed = second.Claim("", prompts);
    ends.join();
    EXPECT_EQ(claimed, std::nullopt);
    EXPECT_TRUE(prompts.Log.empty());
    // The lock is this start's now.
    EXPECT_EQ(WindowLock(SettingsFile()).Result(), WindowLock::State::Held);
}

TEST_F(OneWindowTest, AFileOpenedFromOutsideOnTheBusIsOpenedInTheWindow)
{
    PrivateBus bus(dir.Path());
    const std::string bob = MakeEventFile("bob.evt", {{"Bob", SerialOfDay(1980, 6, 15)}});
    const std::string ann
        = MakeEventFile("ann.evt", {{"Ann", SerialOfDay(1981, 2, 3)}, {"Al", SerialOfDay(1982, 1, 1)}});
    // As the desktop asks it, from another program, while this one goes on
    // answering.
    auto open = [&](const std::string& path) {
        QProcess call;
        call.start("gdbus", {"call", QString::fromStdString("--address=" + bus.Address()), "--dest=org.dayspur.dayspur",
                             "--object-path=/org/dayspur/dayspur", "--method=org.freedesktop.Application.Open",
                             QString::fromStdString("['file://" + path + "']"), "{}"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return call.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(call.exitCode(), 0) << call.readAllStandardError().toStdString();
    };
    Start();
    OneWindow window(SettingsFile(), true, bus.Address());
    ASSERT_EQ(window.Claim("", prompts), std::nullopt);
    // A file asked for while the window is still being made waits for it.
    open(bob);
    window.Serve(*form);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Caption() == "Dayspur - 1 of 1 - bob.evt"; }, 5000)) << Caption();
    open(ann);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Caption() == "Dayspur - 1 of 2 - ann.evt"; }, 5000)) << Caption();
    EXPECT_TRUE(prompts.Log.empty());
}

// A window that holds the lock and owns the name but answers nothing (it is
// stopped) is not waited for: the start says that Dayspur is already running.
TEST_F(OneWindowTest, AStartWhoseWindowIsStoppedShowsTheBox)
{
    PrivateBus bus(dir.Path());
    WindowLock held(SettingsFile());
    ASSERT_EQ(held.Result(), WindowLock::State::Taken);
    NotificationService stopped(bus, dir.Path(), {.Name = "org.dayspur.dayspur"});
    stopped.Freeze();
    OneWindow second(SettingsFile(), true, bus.Address());
    const std::optional<int> claimed = second.Claim("", prompts);
    stopped.Thaw();
    EXPECT_EQ(claimed, std::optional<int>(1));
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"Dayspur is already running"});
}

TEST_F(OneWindowTest, AGivenFileIsOpenedAsOpenDoes)
{
    const std::string bob
        = MakeEventFile("bob.evt", {{"Bob", SerialOfDay(1980, 6, 15)}, {"Ann", SerialOfDay(1990, 1, 2)}});
    Start();
    // An edit still in its field is taken over, and the unsaved change is
    // offered for saving first; No drops it.
    Focus(form->Edit1);
    QTest::keyClicks(form->Edit1, "x");
    prompts.Answers = {false};
    form->OpenGivenFile(bob);
    EXPECT_EQ(prompts.Texts(ScriptedPrompts::Shown::Question), std::vector<std::string> {"Save changes?"});
    EXPECT_EQ(Caption(), "Dayspur - 1 of 2 - bob.evt");
    EXPECT_EQ(form->State().Settings.EventFileName, bob);
    EXPECT_FALSE(form->State().Modified);

    // A file that cannot be read shows its failure and changes nothing.
    prompts.Clear();
    form->OpenGivenFile(dir.File("gone.evt"));
    EXPECT_EQ(prompts.Failures(), std::vector<std::string> {"File not found"});
    EXPECT_EQ(Caption(), "Dayspur - 1 of 2 - bob.evt");
    EXPECT_EQ(form->State().Settings.EventFileName, bob);
}

TEST(GivenEventFileTest, OnlyAnExistingFileThatIsNoCommandWord)
{
    TempDir dir;
    WriteBytes(dir.File("a.evt"), "");
    WriteBytes(dir.File("test"), "");
    ::mkdir(dir.File("folder").c_str(), 0700);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    struct Case {
        const char* name;
        std::string argument;
        std::string given;
    };
    const Case cases[] = {
        {"an absolute path", dir.File("a.evt"), dir.File("a.evt")},
        {"a path in the working folder", "a.evt", dir.File("a.evt")},
        {"a path from ./", "./a.evt", dir.File("a.evt")},
        {"a command word that is also a file", "test", ""},
        {"a file that does not exist", "b.evt", ""},
        {"a folder", "folder", ""},
        {"no word", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GivenEventFile(c.argument), c.given);
    }
    ASSERT_EQ(::chdir(previous), 0);
}
