// A window's start with --once: its start-up boxes come once a day, while
// the Test command shows every due reminder as before.
#include "commands/terminal_run.h"
#include "once/once_run.h"
#include "window/window_fixture.h"

#include <QAction>

#include <sys/stat.h>

namespace {

class OnceStartTest : public WindowFixture {
protected:
    OnceStartTest()
    {
        const std::string family
            = MakeEventFile("family.evt", {{"Ann", SerialOfDay(1990, 3, 10)}, {"Bob", SerialOfDay(1985, 3, 5)}});
        WriteSettingsLines({family, "3", "3", "F", "F", "T", family});
    }

    // The start-up work of a window start with --once, then the record
    // written, as the window part does before it shows the window.
    void StartOnce()
    {
        prompts.Clear();
        form = std::make_unique<TForm1>(prompts, SettingsFile());
        OnceRun once(dir.File("dayspur.shown"), ReadToday(), err);
        form->FormCreate({}, &once);
        once.Finish();
    }

    StringOut err;
};

} // namespace

TEST_F(OnceStartTest, StartUpBoxesComeOnceADayAndTheTestCommandShowsThemAll)
{
    clock.Set(1997, 3, 3);
    StartOnce();
    EXPECT_TRUE(prompts.Infos().empty());

    clock.Set(1997, 3, 10);
    StartOnce();
    EXPECT_EQ(prompts.Infos(), (std::vector<std::string> {"Ann (7)", "It is 5 day(s) after Bob (12)"}));
    StartOnce();
    EXPECT_TRUE(prompts.Infos().empty());
    EXPECT_EQ(err.str(), "");

    // The window is the same as ever: its table, and its Test command.
    EXPECT_EQ(form->State().Events.NumEvents, 2);
    form->Test1->trigger();
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"Ann (7)"});
}

// A start whose box waits for the person holds no other start up, and no
// reminder comes twice: what the first start is showing (marked in the
// record before its box came up) the other leaves to it, and what the other
// showed meanwhile the first leaves out. A start with nothing new then
// leaves the record as it is.
TEST_F(OnceStartTest, AStartWhoseBoxIsUpHoldsNoOtherStartAndNoReminderComesTwice)
{
    const std::string family = MakeEventFile("family.evt", {{"Ann", SerialOfDay(1990, 3, 10)}});
    const std::string work = MakeEventFile("work.evt", {{"Cy", SerialOfDay(1970, 3, 10)}});
    WriteSettingsLines({family, "3", "3", "F", "F", "T", family, work});
    const std::string record = dir.File("dayspur.shown");
    std::string other;
    prompts.WhileShown = [&](const ScriptedPrompts::Shown& box) {
        if (box.Text != "Ann (7)")
            return;
        // Another start, in a process of its own, as from a terminal.
        other = RunInChild([&] {
            StringOut out, err;
            const int status = RunTerminalTest(SettingsFile(), out, err, {}, record);
            return std::to_string(status) + "|" + out.str() + "|" + err.str();
        });
    };
    StartOnce();
    // It waited for nothing: with the record held it would have said so
    // and shown Ann too.
    EXPECT_EQ(other, "0|Cy (27)\n|");
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"Ann (7)"});
    EXPECT_EQ(err.str(), "");

    prompts.WhileShown = nullptr;
    struct stat before { };
    ASSERT_EQ(::stat(record.c_str(), &before), 0);
    StartOnce();
    EXPECT_TRUE(prompts.Infos().empty());
    struct stat after { };
    ASSERT_EQ(::stat(record.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}
