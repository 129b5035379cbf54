// A window's start with its reminders sent to the desktop: through the
// tests' own notification service on a private bus, and in boxes where no
// service answers. The Test command in the window shows boxes either way.
#include "dbus/private_bus.h"
#include "notify/desktop_notifications.h"
#include "window/notified_start.h"
#include "window/window_fixture.h"

#include <QAction>

namespace {

class WindowNotifyTest : public WindowFixture {
protected:
    WindowNotifyTest()
    {
        const std::string one
            = MakeEventFile("one.evt", {{"First <b>", SerialOfDay(1990, 3, 10)}, {"not due", SerialOfDay(1990, 7, 1)}});
        const std::string two = MakeEventFile("two.evt", {{"Second & last", SerialOfDay(1996, 3, 10)}});
        WriteSettingsLines({two, "3", "3", "F", "F", "T", one, two});
    }

    // The start-up work as a window start with --notify runs it.
    void StartNotified(DesktopNotifications& desktop)
    {
        form = std::make_unique<TForm1>(prompts, SettingsFile());
        FormCreateNotified(*form, desktop, prompts, err, nullptr);
    }

    PrivateBus bus {dir.Path()};
    StringOut err;
};

} // namespace

TEST_F(WindowNotifyTest, StartRemindersBecomeNotificationsAndTestStillShowsBoxes)
{
    NotificationService service(bus, dir.Path());
    DesktopNotifications desktop(bus.Address());
    StartNotified(desktop);
    EXPECT_EQ(service.Calls(),
              (std::vector<NotifyCall> {ExpectedCall("First <b> (7)"), ExpectedCall("Second & last (1)")}));
    EXPECT_TRUE(prompts.Log.empty());
    EXPECT_EQ(err.str(), "");

    // The table shown is the current file's; its Test shows a box.
    form->Test1->trigger();
    EXPECT_EQ(prompts.Infos(), std::vector<std::string> {"Second & last (1)"});
    EXPECT_EQ(service.Calls().size(), 2u);
}

TEST_F(WindowNotifyTest, WhereNoServiceAnswersTheStartShowsBoxesWithOneNote)
{
    struct Case {
        const char* name;
        std::string address;
    };
    const Case cases[] = {
        {"a bus without the service", bus.Address()},
        {"no bus at all", "unix:path=" + dir.File("no-bus")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        err.str("");
        DesktopNotifications desktop(c.address);
        StartNotified(desktop);
        EXPECT_EQ(prompts.Infos(), (std::vector<std::string> {"First <b> (7)", "Second & last (1)"}));
        const std::string note = err.str();
        EXPECT_EQ(note.rfind("dayspur: no desktop notification service answers (", 0), 0u) << note;
        EXPECT_TRUE(note.ends_with("); the reminders are shown in boxes.\n")) << note;
        EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1) << note;
        form.reset();
    }
}
