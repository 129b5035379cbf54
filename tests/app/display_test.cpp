// The real dayspur binary and the display it is given: "test" shows boxes only
// on a display that opens and where a person could close them, and prints
// lines everywhere else; a window start on a display that cannot be opened
// says so on one line.
#include "support/program_run.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DisplayTest : public ProgramFixture {
protected:
    DisplayTest()
    {
        EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
        SettingsLines({"", "3", "3", "F", "F", "T", dir.File("due.evt")});
        // Qt's platform plugins without the Wayland ones.
        ::mkdir(noWayland.c_str(), 0755);
        for (const char* plugin : {"libqxcb.so", "libqoffscreen.so"})
            ::symlink((std::string(DAYSPUR_QT_PLATFORMS) + "/" + plugin).c_str(), (noWayland + "/" + plugin).c_str());
    }

    ProgramRun Run(const std::string& arguments, std::vector<std::string> environment, const char* date)
    {
        environment.push_back("XDG_RUNTIME_DIR=" + dir.Path());
        return Start(arguments, {.Environment = environment, .Date = date});
    }

    const std::string noWayland = dir.File("platforms");
};

} // namespace

TEST_F(DisplayTest, ADisplayThatCannotBeOpenedIsNoDisplay)
{
    const std::string unserved = UnservedDisplayName();
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::string shown; // the display's name in the note
    };
    const Case cases[] = {
        {"an X display nobody serves", {"DISPLAY=" + unserved}, unserved},
        {"a Wayland display nobody serves", {"WAYLAND_DISPLAY=dayspur-nobody"}, "dayspur-nobody"},
        {"a Wayland display without the Wayland platform",
         {"WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM_PLUGIN_PATH=" + noWayland},
         "wayland-0"},
        {"a Wayland display where Qt is told to use Wayland",
         {"WAYLAND_DISPLAY=dayspur-nobody", "QT_QPA_PLATFORM=wayland"},
         "dayspur-nobody"},
    };
    const std::string before = ReadBytes(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "test" goes on in the terminal, with one note, and ends as there.
        ProgramRun run = Run("test", c.environment, "1997-03-10 12:00:00");
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, "due (7)\n");
        EXPECT_EQ(run.Err, "dayspur: cannot open the display " + c.shown + "; testing in the terminal.\n");

        // A failure of the start-up work still sets the status.
        WriteBytes(dir.File("due.evt"), "short");
        run = Run("test", c.environment, "1997-03-10 12:00:00");
        EXPECT_EQ(run.Status, 1) << run;
        EXPECT_EQ(LineCount(run.Err), 2) << run;
        EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});

        // A window start says so and ends.
        run = Run("", c.environment, "1997-03-10 12:00:00");
        EXPECT_EQ(run.Status, 1) << run;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "dayspur: cannot open the display " + c.shown + ".\n");
        EXPECT_EQ(ReadBytes(Settings()), before);
    }
}

// Boxes that nobody could see or close would hold "test" up for ever.
TEST_F(DisplayTest, TestPrintsLinesWhereNoBoxCouldBeClosed)
{
    struct Case {
        const char* name;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"no display, Qt told to use Wayland", {"QT_QPA_PLATFORM=wayland"}},
        {"no display, Qt told to use X", {"QT_QPA_PLATFORM=xcb"}},
        {"no display, the offscreen platform", {"QT_QPA_PLATFORM=offscreen"}},
        {"a display, the offscreen platform", {"DISPLAY=" + UnservedDisplayName(), "QT_QPA_PLATFORM=offscreen"}},
        {"a display, the minimal platform with options",
         {"WAYLAND_DISPLAY=dayspur-nobody", "QT_QPA_PLATFORM=Minimal:enable_fonts"}},
        {"a display, offscreen first of several",
         {"DISPLAY=" + UnservedDisplayName(), "QT_QPA_PLATFORM=offscreen;xcb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Run("test", c.environment, "1997-03-10 12:00:00");
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, "due (7)\n");
        EXPECT_EQ(run.Err, "");
    }
}

TEST_F(DisplayTest, ADisplayThatOpensShowsTheWindowedTest)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // On 10 August nothing is due, so no box waits for a person.
    ProgramRun run = Run("test", {"DISPLAY=" + display.Name(), "LD_DEBUG=libs"}, "1997-08-10 12:00:00");
    EXPECT_EQ(run.Status, 0) << run.Err.substr(run.Err.size() > 2000 ? run.Err.size() - 2000 : 0);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(Loaded(run, "libQt6Widgets"));
    // Standard error is kept aside while the display is opened, and what
    // was written there meanwhile, the platform plugin's loading here, is
    // written once it is open.
    EXPECT_NE(run.Err.find("calling init: " DAYSPUR_QT_PLATFORMS "/libqxcb.so"), std::string::npos);
    EXPECT_EQ(run.Err.find("cannot open"), std::string::npos);

    // The window part runs the start-up work itself: with --once it records
    // the day, though nothing was due.
    run = Run("test --once", {"DISPLAY=" + display.Name()}, "1997-08-10 12:00:00");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(ReadBytes(dir.File("dayspur.shown")).find("\nday 1997-08-10\n"), std::string::npos);
}
