// The real dayspur binary with --notify, against a private session bus: the
// reminders of the start reach the tests' own notification service, from the
// terminal and from a window start, one each or many in one as the service's
// capabilities allow, and where no service answers they are shown as without
// --notify, with one note on standard error.
#include "dbus/private_bus.h"
#include "support/program_run.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const char Note[] = "dayspur: no desktop notification service answers (";
const char NoteEnd[] = "); the reminders are shown on standard output.\n";

// A copy of the built program in a folder of its own, with a settings file
// listing two event files: on 10 March 1997 three reminders are due, in this
// order, the first a name stored as UTF-8, the second with every markup
// character, a quotation mark and a Windows-1252 accented letter in it.
class NotifyProgramTest : public ProgramFixture {
protected:
    NotifyProgramTest()
    {
        ::mkdir(dir.File("runtime").c_str(), 0700);
        EventFile("one.evt", {{"Babcia \xc5\x81ucja", SerialOfDay(1990, 3, 10)},
                              {"Tom & Jerry <at> \"Caf\xe9\" >", SerialOfDay(1980, 3, 10)},
                              {"not due", SerialOfDay(1990, 6, 1)}});
        EventFile("two.evt", {{"Dentist", SerialOfDay(1995, 3, 12)}});
        SettingsLines({"", "3", "3", "T", "F", "T", dir.File("one.evt"), dir.File("two.evt")});
    }

    // Runs the program with a clean environment on the given bus address;
    // no display unless the environment gives one.
    ProgramRun Start(const std::string& arguments, const std::string& busAddress, const std::string& environment = "",
                     const std::string& date = "1997-03-10 12:00:00", const std::string& more = "") const
    {
        return ProgramFixture::Start(
            arguments,
            {.Home = dir.Path(),
             .Environment = {"XDG_CONFIG_HOME=" + dir.File("config"), "XDG_RUNTIME_DIR=" + dir.File("runtime"),
                             "DBUS_SESSION_BUS_ADDRESS=" + busAddress, environment, more},
             .Date = date});
    }

    // The three due reminders as terminal lines and as notification bodies.
    const std::vector<std::string> lines
        = {"Babcia \xc5\x81ucja (7)", "Tom & Jerry <at> \"Caf\xc3\xa9\" > (17)", "It is 2 day(s) before Dentist (2)"};
    // Each a summary as its box shows it, markup characters and all.
    const std::vector<NotifyCall> calls = {ExpectedCall(lines[0]), ExpectedCall(lines[1]), ExpectedCall(lines[2])};

    std::string LinesFrom(std::size_t first) const
    {
        std::string text;
        for (std::size_t i = first; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    PrivateBus bus {dir.Path()};
};

} // namespace

TEST_F(NotifyProgramTest, EachDueReminderBecomesOneNotificationInTableOrder)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string window = "DISPLAY=" + display.Name();
    NotificationService service(bus, dir.Path());
    struct Case {
        const char* name;
        const char* arguments;
        std::string environment;
    };
    const Case cases[] = {
        {"terminal, --notify after test", "test --notify", ""},
        {"terminal, --notify before test", "--notify test", ""},
        {"terminal, --notify in the same argument as test", "'test --notify'", ""},
        {"window start, --notify after test", "test --notify", window},
        {"window start, --notify before test", "--notify test", window},
    };
    const std::string settings = ReadBytes(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Forget();
        // A box left waiting for a person would hold a window start until
        // the time limit.
        ProgramRun run = Start(c.arguments, bus.Address(), c.environment);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(service.Calls(), calls);
        EXPECT_EQ(ReadBytes(Settings()), settings);
    }
}

TEST_F(NotifyProgramTest, ManyRemindersAtOnceShareOneNotificationWhereTheServiceShowsBodies)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string window = "DISPLAY=" + display.Name();
    // Same-day reminders only, from one listed file of `due` events due on
    // 10 March 1997, each with markup characters in it.
    std::vector<EventEntry> events;
    std::vector<std::string> shown;
    for (int i = 1; i <= 6; ++i) {
        events.push_back({"Event " + std::to_string(i) + " <&>", SerialOfDay(1990 + i, 3, 10)});
        shown.push_back("Event " + std::to_string(i) + " <&> (" + std::to_string(7 - i) + ")");
    }
    auto listing = [&](int due) {
        std::vector<EventEntry> first(events.begin(), events.begin() + due);
        MakeEventFile(dir.File("listed.evt"), first);
        WriteSettingsLines(Settings(), {"", "3", "3", "F", "F", "T", dir.File("listed.evt")});
    };
    auto each = [&](int due) {
        std::vector<NotifyCall> expected;
        for (int i = 0; i < due; ++i)
            expected.push_back(ExpectedCall(shown[i]));
        return expected;
    };
    std::string escapedLines, plainLines;
    for (const std::string& line : shown) {
        const std::string sep = plainLines.empty() ? "" : "\n";
        plainLines += sep + line;
        escapedLines += sep + line.substr(0, line.find('<')) + "&lt;&amp;&gt;" + line.substr(line.find('>') + 1);
    }
    struct Case {
        const char* name;
        const char* capabilities;
        int due;
        std::string environment;
        std::vector<NotifyCall> calls;
    };
    const Case cases[] = {
        {"bodies with markup, six due", "actions,body,body-markup", 6, "", {ExpectedCall("6 reminders", escapedLines)}},
        {"bodies without markup, six due", "body", 6, "", {ExpectedCall("6 reminders", plainLines)}},
        {"summaries only, six due", "actions,icon-static", 6, "", each(6)},
        {"no capabilities at all, six due", "", 6, "", each(6)},
        {"bodies, five due", "body,body-markup", 5, "", each(5)},
        {"window start, bodies with markup, six due",
         "body,body-markup",
         6,
         window,
         {ExpectedCall("6 reminders", escapedLines)}},
        {"window start, summaries only, six due", "", 6, window, each(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listing(c.due);
        NotificationService service(bus, dir.Path(), 0, c.capabilities);
        ProgramRun run = Start("test --notify", bus.Address(), c.environment);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(service.Calls(), c.calls);
        EXPECT_EQ(service.CapabilityQueries(), 1);
        service.Forget();
    }
}

TEST_F(NotifyProgramTest, WithoutNotifyTheServiceGetsNothing)
{
    NotificationService service(bus, dir.Path());
    ProgramRun run = Start("test", bus.Address());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, LinesFrom(0));
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(service.Calls().empty());

    // Nor does a word that only looks like the option: that is a misuse.
    run = Start("test --Notify", bus.Address());
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(service.Calls().empty());
}

TEST_F(NotifyProgramTest, WithOnceANotificationTheServiceTookIsNotSentAgainThatDay)
{
    NotificationService service(bus, dir.Path());
    struct Case {
        const char* name;
        const char* environment;
    };
    const Case cases[] = {
        {"terminal", ""},
        {"window start", "QT_QPA_PLATFORM=offscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(dir.File("dayspur.shown").c_str());
        service.Forget();
        ProgramRun run = Start("test --notify --once", bus.Address(), c.environment);
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(service.Calls(), calls);
        service.Forget();
        // Neither as notifications nor as lines, by either way of starting.
        for (const char* arguments : {"test --notify --once", "test --once"}) {
            run = Start(arguments, bus.Address(), c.environment);
            EXPECT_EQ(run.Status, 0) << run;
            EXPECT_EQ(run.Out + run.Err, "") << arguments;
            EXPECT_TRUE(service.Calls().empty()) << arguments;
        }
        // The next day's start has nothing to catch up: they were shown.
        run = Start("test --once", bus.Address(), "", "1997-03-11 12:00:00");
        EXPECT_EQ(run.Out, "It is 1 day(s) before Dentist (2)\n");
    }
}

// Notifications stay until closed; yesterday's are closed by the first
// start with --once of a later day that speaks to the same service, before
// it sends its own, and never by a start of a service that was started
// anew, whose numbers are other notifications'.
TEST_F(NotifyProgramTest, WithOnceTheFirstStartOfALaterDayClosesTheEarlierNotificationsFirst)
{
    using Order = std::vector<std::string>;
    auto service = std::make_unique<NotificationService>(bus, dir.Path());
    struct Step {
        const char* name;
        const char* arguments;
        const char* date;
        Order order;
        const char* out = "";
        bool restart = false; // the service is started anew first
    };
    const Step steps[] = {
        {"the first day", "test --notify --once", "1997-03-10", {"notify 1", "notify 2", "notify 3"}},
        {"again that day: nothing sent, nothing closed", "test --notify --once", "1997-03-10", {}},
        {"the next day: the three closed, then the day's own",
         "test --notify --once",
         "1997-03-11",
         {"close 1", "close 2", "close 3", "notify 4"}},
        {"a later day's start without --notify leaves them", "test --once", "1997-03-12", {}, "Dentist (2)\n"},
        {"nothing to send, but yesterday's to close", "test --notify --once", "1997-03-12", {"close 4"}},
        {"a service started anew is not asked to close the numbers of the one before",
         "test --notify --once",
         "1997-03-13",
         {"notify 1"},
         "",
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.restart) {
            // A notification of the day before, from the old service.
            EventFile("two.evt", {{"Dentist", SerialOfDay(1995, 3, 12)}, {"Vet", SerialOfDay(1995, 3, 12)}});
            service->Forget();
            ProgramRun run = Start("test --notify --once", bus.Address(), "", "1997-03-12 18:00:00");
            ASSERT_EQ(service->Order(), Order {"notify 5"}) << run;
            service.reset();
            service = std::make_unique<NotificationService>(bus, dir.Path());
            EventFile("two.evt", {{"Dentist", SerialOfDay(1995, 3, 13)}});
        }
        service->Forget();
        ProgramRun run = Start(step.arguments, bus.Address(), "", std::string(step.date) + " 12:00:00");
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, step.out);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(service->Order(), step.order);
    }
}

// A start that finds no bus cannot close the earlier notifications: they
// stay in the record, and the next start that reaches the service closes
// them before it sends its own.
TEST_F(NotifyProgramTest, WithOnceEarlierNotificationsThatCouldNotBeClosedWaitForALaterStart)
{
    using Order = std::vector<std::string>;
    NotificationService service(bus, dir.Path());
    ProgramRun run = Start("test --notify --once", bus.Address(), "", "1997-03-10 12:00:00");
    ASSERT_EQ(service.Order(), (Order {"notify 1", "notify 2", "notify 3"})) << run;
    service.Forget();
    run = Start("test --notify --once", "unix:path=" + dir.File("no-bus"), "", "1997-03-11 12:00:00");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "It is 1 day(s) before Dentist (2)\n");
    EXPECT_NE(run.Err.find("no session bus"), std::string::npos) << run.Err;
    run = Start("test --notify --once", bus.Address(), "", "1997-03-12 12:00:00");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(service.Order(), (Order {"close 1", "close 2", "close 3", "notify 4"}));
}

// A service that answers each call slowly holds a run up for the run's one
// bound, not for each of its calls: what it has not taken by then are lines,
// in order, with the one note.
TEST_F(NotifyProgramTest, ASlowServiceHoldsTheRunUpOnceAndTheRestAreLines)
{
    std::vector<EventEntry> events;
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) {
        events.push_back({"Event " + std::to_string(i), SerialOfDay(1980 + i, 3, 10)});
        lines.push_back("Event " + std::to_string(i) + " (" + std::to_string(17 - i) + ")");
    }
    EventFile("ten.evt", events);
    SettingsLines({"", "3", "3", "F", "F", "T", dir.File("ten.evt")});
    // Each notification its own call, answered two seconds after it came.
    NotificationService service(bus, dir.Path(), {.Capabilities = "", .DelayMs = 2000});
    ProgramRun run = Start("test --notify", bus.Address());
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Status, 0) << run;
    // At most two answers fit in the bound; the rest are the list's last
    // lines.
    const std::size_t taken = lines.size() - static_cast<std::size_t>(LineCount(run.Out));
    EXPECT_LE(taken, 2u) << run.Out;
    std::string rest;
    for (std::size_t i = taken; i < lines.size(); ++i)
        rest += lines[i] + "\n";
    EXPECT_EQ(run.Out, rest);
    EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
    EXPECT_EQ(run.Err.rfind(Note, 0), 0u) << run.Err;
    EXPECT_TRUE(run.Err.ends_with(NoteEnd)) << run.Err;
}

TEST_F(NotifyProgramTest, WhereNoServiceAnswersTheRemindersAreLinesWithOneNote)
{
    struct Case {
        const char* name;
        std::string address;
        const char* why; // a part of the reason the note gives
    };
    const Case cases[] = {
        {"a bus without the service", bus.Address(), "org.freedesktop.Notifications"},
        {"no bus at all", "unix:path=" + dir.File("no-bus"), "no session bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start("test --notify", c.address);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Out, LinesFrom(0));
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_EQ(run.Err.rfind(Note, 0), 0u) << run.Err;
        EXPECT_TRUE(run.Err.ends_with(NoteEnd)) << run.Err;
        EXPECT_NE(run.Err.find(c.why), std::string::npos) << run.Err;
    }
}

// A bus that takes the connection and then says nothing holds nothing up:
// within a few seconds the reminders are lines, with the one note.
TEST_F(NotifyProgramTest, ABusThatNeverAnswersHoldsNothingUp)
{
    // A socket that takes connections into its queue and never reads them,
    // and one whose queue is full.
    auto listening = [&](const std::string& name, int queue) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", dir.File(name).c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, queue) != 0)
            ADD_FAILURE() << "no socket at " << name;
        return fd;
    };
    const int silent = listening("silent", 16);
    const int full = listening("full", 0);
    const int filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un fullAddress {};
    fullAddress.sun_family = AF_UNIX;
    std::snprintf(fullAddress.sun_path, sizeof fullAddress.sun_path, "%s", dir.File("full").c_str());
    ::connect(filler, reinterpret_cast<sockaddr*>(&fullAddress), sizeof fullAddress);

    struct Case {
        const char* name;
        std::string address;
        bool frozen;
    };
    const Case cases[] = {
        {"a socket that never speaks", "unix:path=" + dir.File("silent"), false},
        {"a socket whose queue of connections is full", "unix:path=" + dir.File("full"), false},
        {"a stopped bus daemon", bus.Address(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frozen)
            bus.Freeze();
        ProgramRun run = Start("test --notify", c.address);
        bus.Thaw();
        EXPECT_FALSE(run.TimedOut);
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, LinesFrom(0));
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_EQ(run.Err.rfind(Note, 0), 0u) << run.Err;
        EXPECT_TRUE(run.Err.ends_with(NoteEnd)) << run.Err;
    }
    ::close(filler);
    ::close(full);
    ::close(silent);
}

TEST_F(NotifyProgramTest, AServiceThatBreaksDownIsNotAskedAgain)
{
    // The first reminder stays a notification; from the one the service
    // refuses on, the reminders are lines, and the note comes once.
    NotificationService service(bus, dir.Path(), 2);
    ProgramRun run = Start("test --notify", bus.Address());
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(service.Calls(), std::vector<NotifyCall>(calls.begin(), calls.begin() + 1));
    EXPECT_EQ(service.Refused(), 1);
    EXPECT_EQ(run.Out, LinesFrom(1));
    EXPECT_EQ(run.Err, std::string(Note) + "broken down" + NoteEnd);
}

// The program sends the notifications itself: neither "test" nor
// "test --notify" maps a Qt library, on a display or not, and libsystemd is
// loaded only by a run that has something to send.
TEST_F(NotifyProgramTest, TheProgramSendsWithoutQtAndLoadsTheBusLibraryOnlyToSend)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    NotificationService service(bus, dir.Path());
    struct Case {
        const char* name;
        const char* arguments;
        std::string display;
        const char* date;
        bool bus;
    };
    const Case cases[] = {
        {"test", "test", "", "1997-03-10 12:00:00", false},
        {"test --notify, three due", "test --notify", "", "1997-03-10 12:00:00", true},
        {"test --notify on a display, three due", "test --notify", "DISPLAY=" + display.Name(), "1997-03-10 12:00:00",
         true},
        {"test --notify on a display, nothing due", "test --notify", "DISPLAY=" + display.Name(), "1997-08-10 12:00:00",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Forget();
        ProgramRun run = Start(c.arguments, bus.Address(), "LD_DEBUG=libs", c.date, c.display);
        EXPECT_EQ(run.Status, 0);
        ASSERT_TRUE(Loaded(run, "libc.so.6")) << "the loader reported nothing: " << run.Err;
        EXPECT_FALSE(Loaded(run, "libQt6Core"));
        EXPECT_EQ(Loaded(run, "libsystemd.so.0"), c.bus);
        EXPECT_EQ(service.Calls().size(), c.bus ? calls.size() : 0u);
    }
}

TEST_F(NotifyProgramTest, NotifyIsTakenOutBeforeTheFirstWordCounts)
{
    // Without a display: what remains decides, exactly and with its case.
    struct Case {
        const char* name;
        const char* arguments;
        int status;
        const char* outStart;
        const char* errPart;
        bool tests;
    };
    const Case cases[] = {
        {"--notify alone is an ordinary start", "--notify", 1, "", "no display", false},
        {"--notify then hide is an ordinary start", "--notify hide", 1, "", "no display", false},
        {"--notify then TEST is an ordinary start", "--notify TEST", 1, "", "no display", false},
        {"twice --notify then test tests", "--notify --notify test", 0, "", "", true},
        {"--notify then --help shows the usage", "--notify --help", 0,
         "Usage: dayspur [test | hide | list [--days N]] [--notify] [--once]\n", "", false},
        {"--notify then --version shows the version", "--notify --version", 0, "dayspur ", "", false},
        {"test then other words then --notify tests", "test hide --notify", 0, "", "", true},
    };
    NotificationService service(bus, dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.arguments, bus.Address());
        EXPECT_EQ(run.Status, c.status) << run.Err;
        EXPECT_EQ(run.Out.rfind(c.outStart, 0), 0u) << run.Out;
        if (*c.errPart)
            EXPECT_NE(run.Err.find(c.errPart), std::string::npos) << run.Err;
        else
            EXPECT_EQ(run.Err, "");
        EXPECT_EQ(service.Calls(), c.tests ? calls : std::vector<NotifyCall> {});
        service.Forget();
    }
}

TEST_F(NotifyProgramTest, HelpNamesTheOption)
{
    ProgramRun run = Start("--help", bus.Address());
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("  --notify   send the reminders"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Every --notify is taken out of the command line first"), std::string::npos) << run.Out;
}

// On a display, what no service takes is handed to the window part as
// boxes; where that display then cannot be opened they come out as lines
// after all, each once.
TEST_F(NotifyProgramTest, OnADisplayWhatNoServiceTakesGoesToTheWindowPartsBoxes)
{
    ProgramRun run = Start("test --notify", bus.Address(), "DISPLAY=:97", "1997-03-10 12:00:00", "LD_DEBUG=libs");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_TRUE(Loaded(run, "libQt6Core")) << run;
    ProgramRun quiet = Start("test --notify", bus.Address(), "DISPLAY=:97");
    EXPECT_EQ(quiet.Status, 0) << quiet;
    EXPECT_EQ(quiet.Out, LinesFrom(0));
    EXPECT_EQ(quiet.Err.rfind(Note, 0), 0u) << quiet.Err;
    EXPECT_NE(quiet.Err.find("); the reminders are shown in boxes.\n"), std::string::npos) << quiet.Err;
    EXPECT_NE(quiet.Err.find("dayspur: cannot open the display :97; testing in the terminal.\n"), std::string::npos)
        << quiet.Err;
    EXPECT_EQ(LineCount(quiet.Err), 2) << quiet.Err;

    // Nor are they lost where the window part cannot be started at all.
    ::unlink(dir.File("dayspur-window").c_str());
    ProgramRun alone = Start("test --notify", bus.Address(), "DISPLAY=:97");
    EXPECT_EQ(alone.Status, 1);
    EXPECT_EQ(alone.Out, LinesFrom(0));
    EXPECT_NE(alone.Err.find("The window part is not there"), std::string::npos) << alone.Err;
    EXPECT_EQ(LineCount(alone.Err), 2) << alone.Err;
}
