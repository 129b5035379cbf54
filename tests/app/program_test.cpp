// The real dayspur binary, started from a folder that holds its own copy and
// its own settings file, with the date fixed by faketime.
#include "support/program_run.h"
#include "support/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    std::string Settings() const { return dir.File("dayspur.dat"); }

    std::string EventFile(const std::string& name, const std::vector<EventEntry>& events)
    {
        return MakeEventFile(dir.File(name), events);
    }

    void SettingsLines(const std::vector<std::string>& lines) { WriteSettingsLines(Settings(), lines); }

    // Runs the copy with a clean environment: no display unless one is given.
    ProgramRun Start(const std::string& arguments, const std::string& environment = "",
                     const std::string& date = "1997-03-10 12:00:00")
    {
        return RunProgram(dir.Path(), "./dayspur", arguments, {.Environment = {environment}, .Date = date});
    }

    TempDir dir;
    const std::string program = PlaceProgram(dir.Path());
};

} // namespace

TEST_F(ProgramTest, TestInATerminalPrintsTheDueRemindersOfEveryListedFile)
{
    std::string first = EventFile("first.evt", {{"Ann", SerialOfDay(1990, 3, 10)}, {"not due", SerialOfDay(1990, 6, 1)},
                                                 {"Bob", SerialOfDay(1980, 3, 12)}});
    std::string second = EventFile("second.evt", {{"Caf\xe9 \x1b[2J", SerialOfDay(1995, 3, 8)}});
    SettingsLines({"", "3", "3", "T", "T", "T", first, second, first});
    std::string before = ReadBytes(Settings());

    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out,
              "Ann (7)\n"
              "It is 2 day(s) before Bob (17)\n"
              "It is 2 day(s) after Caf\u00e9 ?[2J (2)\n"
              "Ann (7)\n"
              "It is 2 day(s) before Bob (17)\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadBytes(Settings()), before);
}

TEST_F(ProgramTest, DamagedListedFileIsReportedAndTheOthersStillTested)
{
    std::string good = EventFile("good.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, std::string(300, 'x'));
    std::string leap = EventFile("leap.evt", {{"leap", SerialOfDay(1992, 2, 29)},
                                              {"after it", SerialOfDay(1991, 2, 28)}});
    SettingsLines({dir.File("missing.evt"), "3", "3", "F", "F", "T", damaged, good, leap});

    ProgramRun run = Start("test", "", "1997-02-28 08:00:00");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "dayspur: " + damaged + ": Read beyond end of file.\n");
    EXPECT_EQ(run.Out, "leap (5)\nafter it (6)\n") << "29 February is reminded on 28 February in a common year";
}

TEST_F(ProgramTest, UnreadableSettingsFileFailsTheTerminalRun)
{
    SettingsLines({"", "seven"});
    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "dayspur: " + Settings() + ": 'seven' is not a valid integer value.\n");
    EXPECT_EQ(run.Out, "");
}

TEST_F(ProgramTest, OnlyTheFirstWordCountsAndCaseMatters)
{
    std::string due = EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    SettingsLines({"", "3", "3", "F", "F", "T", due});
    std::string before = ReadBytes(Settings());
    struct Case { const char* name; const char* arguments; bool tested; };
    const Case cases[] = {
        {"test alone", "test", true},
        {"test then hide", "test hide", true},
        {"test in one argument with more words", "'test hide'", true},
        {"upper case", "TEST", false},
        {"capitalised", "Test", false},
        {"longer word", "test2", false},
        {"quoted", "'\"test\"'", false},
        {"hide then test", "hide test", false},
        {"no argument", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.arguments);
        if (c.tested) {
            EXPECT_EQ(run.Status, 0);
            EXPECT_EQ(run.Out, "due (7)\n");
        } else {
            // Any other start needs a display: one line, status 1, nothing touched.
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        }
        EXPECT_EQ(ReadBytes(Settings()), before);
    }
}

TEST_F(ProgramTest, WindowedTestEndsAfterTheStartUpWorkWithoutWriting)
{
    std::string quiet = EventFile("quiet.evt", {{"later", SerialOfDay(1990, 8, 1)}});
    SettingsLines({quiet, "3", "3", "T", "T", "T", quiet});
    std::string before = ReadBytes(Settings());
    ProgramRun run = Start("test", "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(Settings()), before);

    ::unlink(Settings().c_str());
    run = Start("test", "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(Exists(Settings())) << "test writes no settings file";
}
