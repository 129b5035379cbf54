// A window's start with --once: its start-up boxes come once a day, while
// the Test command shows every due reminder as before.
#include "once/once_run.h"
#include "window/window_fixture.h"

#include <QAction>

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
