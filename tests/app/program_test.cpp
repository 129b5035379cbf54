// The real dayspur binary, started from a folder that holds its own copy and
// its own settings file, with the date fixed.
#include "support/program_run.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class ProgramTest : public ProgramFixture { };

} // namespace

TEST_F(ProgramTest, TestInATerminalPrintsTheDueRemindersOfEveryListedFile)
{
    std::string first = EventFile(
        "first.evt",
        {{"Ann", SerialOfDay(1990, 3, 10)}, {"not due", SerialOfDay(1990, 6, 1)}, {"Bob", SerialOfDay(1980, 3, 12)}});
    std::string second = EventFile("second.evt", {{"Caf\xe9 \x1b[2J", SerialOfDay(1995, 3, 8)}});
    SettingsLines({"", "3", "3", "T", "T", "T", first, second, first});
    std::string before = ReadBytes(Settings());

    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "Ann (7)\n"
                       "It is 2 day(s) before Bob (17)\n"
                       "It is 2 day(s) after Caf\u00e9 ?[2J (2)\n"
                       "Ann (7)\n"
                       "It is 2 day(s) before Bob (17)\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(ReadBytes(Settings()), before);
}

// An event in a year beyond 9999, as a file may hold one, counts its true
// difference of years, never one cut to 16 bits.
TEST_F(ProgramTest, AnEventOfAFarYearCountsItsTrueYears)
{
    // The calendar repeats every 400 years of 146097 days.
    const std::string far = EventFile("far.evt", {{"Far", SerialOfDay(1935, 3, 10) + 159 * 146097.0},
                                                  {"Near", SerialOfDay(2000, 3, 10) + 20 * 146097.0}});
    SettingsLines({"", "3", "3", "F", "F", "T", far});
    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Out, "Far (-63538)\nNear (-8003)\n");
}

// Messages in any script reach the terminal as their characters: a file's
// Windows-1252 bytes and its UTF-8 alike, a reminder cut at 255 bytes on a
// character's boundary.
TEST_F(ProgramTest, TerminalLinesShowMessagesInEveryScript)
{
    std::string polish; // 250 bytes
    for (int i = 0; i < 124; ++i)
        polish += "\xc5\x81";
    std::string file = EventFile("names.evt", {{"Jos\xe9", SerialOfDay(1990, 3, 10)},
                                               {"Babcia \xc5\x81ucja", SerialOfDay(1990, 3, 10)},
                                               {"\xe5\xb1\xb1\xe7\x94\xb0", SerialOfDay(1990, 3, 10)},
                                               {"\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9", SerialOfDay(1990, 3, 10)},
                                               {"ab" + polish, SerialOfDay(1990, 3, 12)}});
    SettingsLines({"", "3", "3", "T", "F", "T", file});
    ProgramRun run = Start("test");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, "Jos\u00e9 (7)\n"
                       "Babcia \u0141ucja (7)\n"
                       "\u5c71\u7530 (7)\n"
                       "\u0633\u0627\u0631\u0629 (7)\n"
                       "It is 2 day(s) before ab"
                           + polish.substr(0, 230) + " \n");
    EXPECT_EQ(run.Err, "");
}

TEST_F(ProgramTest, DamagedListedFileIsReportedAndTheOthersStillTested)
{
    std::string good = EventFile("good.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, std::string(300, 'x'));
    std::string leap
        = EventFile("leap.evt", {{"leap", SerialOfDay(1992, 2, 29)}, {"after it", SerialOfDay(1991, 2, 28)}});
    SettingsLines({dir.File("missing.evt"), "3", "3", "F", "F", "T", damaged, good, leap});

    ProgramRun run = Start("test", {.Date = "1997-02-28 08:00:00"});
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
    struct Case {
        const char* name;
        const char* arguments;
        bool tested;
    };
    const Case cases[] = {
        {"test alone", "test", true},
        {"test then hide", "test hide", true},
        {"test in one argument with more words", "'test hide'", true},
        {"an empty argument before test", "'' test", true},
        {"a tab and a control character before test", "\"$(printf '\\t\\001test')\"", true},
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

// A word that begins with "-" and is no option of the program's is a
// misuse, in the program and in its window part alike: one line naming it,
// the usage line, status 2, and nothing done.
TEST_F(ProgramTest, AnUnknownOptionIsAMisuseWithTheUsageLine)
{
    std::string due = EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    SettingsLines({"", "3", "3", "F", "F", "T", due});
    const std::string before = ReadBytes(Settings());
    const std::string usage = "Usage: dayspur [test | hide | list [--days N]] [--notify] [--once]\n";
    struct Case {
        const char* name;
        const char* program;
        const char* arguments;
        const char* word;
    };
    const Case cases[] = {
        {"a mistyped option", "dayspur", "--notfiy", "--notfiy"},
        {"after test", "dayspur", "test --verbose", "--verbose"},
        {"after list", "dayspur", "list -d 7", "-d"},
        {"a dash alone", "dayspur", "-", "-"},
        {"the window part started by itself", "dayspur-window", "--notfiy", "--notfiy"},
        {"the window part, after test", "dayspur-window", "test -x", "-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunProgram(dir.Path(), dir.File(c.program), c.arguments, {.Home = dir.Path()});
        EXPECT_EQ(run.Status, 2) << run;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, std::string("dayspur: unknown option ") + c.word + ".\n" + usage);
        EXPECT_EQ(ReadBytes(Settings()), before);
    }
    // --days=N is --days N; a count that is no count is list's own misuse.
    ProgramRun joined = Start("list --days=3");
    EXPECT_EQ(joined.Status, 0) << joined;
    EXPECT_EQ(joined.Out, Start("list --days 3").Out);
    EXPECT_EQ(joined.Out.rfind("1997-03-10 due (7)\n", 0), 0u) << joined.Out;
    ProgramRun negative = Start("list --days=-5");
    EXPECT_EQ(negative.Status, 2);
    EXPECT_EQ(negative.Err.rfind("dayspur: --days takes a number", 0), 0u) << negative.Err;
}

TEST_F(ProgramTest, WindowedTestEndsAfterTheStartUpWorkWithoutWriting)
{
    std::string quiet = EventFile("quiet.evt", {{"later", SerialOfDay(1990, 8, 1)}});
    SettingsLines({quiet, "3", "3", "T", "T", "T", quiet});
    std::string before = ReadBytes(Settings());
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    ProgramRun run = Start("test", {.Environment = {"DISPLAY=" + display.Name()}});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(ReadBytes(Settings()), before);

    ::unlink(Settings().c_str());
    run = Start("test", {.Environment = {"DISPLAY=" + display.Name()}});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(Exists(Settings())) << "test writes no settings file";
}

// A run stopped by a time limit may leave the date library's semaphore and
// counter in /dev/shm, named by its process number, or the counter alone; a
// later program with that number must not fail because of them. The faketime
// wrapper fails on a semaphore that is there, the library alone on a counter
// without its semaphore. Here every number the next run can get has damaged
// ones of a kind, and each run still sees its own date and says nothing else.
TEST_F(ProgramTest, DateFilesLeftByStoppedRunsFailNoLaterRun)
{
    std::string due = EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
    SettingsLines({"", "3", "3", "T", "F", "T", due});
    const std::vector<std::string> pair = {"/dev/shm/sem.faketime_sem_", "/dev/shm/faketime_shm_"};
    struct Case {
        const char* name;
        std::vector<std::string> left;
        const char* date;
        const char* out;
    };
    const Case cases[] = {
        {"semaphore and counter", pair, "1997-03-10 12:00:00", "due (7)\n"},
        {"semaphore and counter", pair, "1997-03-09 12:00:00", "It is 1 day(s) before due (7)\n"},
        {"a counter alone", {pair[1]}, "1997-03-10 23:59:00", "due (7)\n"},
        {"a counter alone", {pair[1]}, "1997-03-09 00:00:00", "It is 1 day(s) before due (7)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " left, " + c.date);
        const int span = 3000;
        const long first = std::stol(ReadBytes("/proc/sys/kernel/ns_last_pid")) + 1;
        std::vector<std::string> left;
        for (long pid = first; pid < first + span; ++pid)
            for (const std::string& name : c.left)
                if (!Exists(name + std::to_string(pid))) {
                    WriteBytes(name + std::to_string(pid), "left by a run that was stopped");
                    left.push_back(name + std::to_string(pid));
                }
        ProgramRun run = Start("test", {.Date = c.date});
        const long last = std::stol(ReadBytes("/proc/sys/kernel/ns_last_pid"));
        for (const std::string& name : left)
            ::unlink(name.c_str());
        ASSERT_LT(last, first + span) << "the machine started more processes than the files covered";
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, c.out) << run;
        EXPECT_EQ(run.Err, "") << run;
    }
}

// A file-size limit (ulimit -f) would end the program in the middle of a
// save; the program turns it into a failed write, reported as a full disk.
// The save here is the record that --once keeps beside the settings; the
// program's standard output goes where no limit counts, and its standard
// error is passed on by a process without the limit.
//
// The date library cannot start under the limit, as it writes a file of its
// own at once, so the run keeps the real clock: one event falls on today and
// one on tomorrow, and whenever the run starts exactly one of them is due.
TEST_F(ProgramTest, AFileSizeLimitIsAFullDisk)
{
    std::vector<EventEntry> events;
    const std::time_t now = std::time(nullptr);
    for (std::time_t at : {now, now + 24 * 60 * 60}) {
        std::tm local {};
        ::localtime_r(&at, &local);
        // A leap year, so that 29 February is a day of it too.
        events.push_back({"due", SerialOfDay(1992, local.tm_mon + 1, local.tm_mday)});
    }
    std::string due = EventFile("due.evt", events);
    SettingsLines({"", "3", "3", "F", "F", "T", due});
    ProgramRun run = RunProgram(dir.Path(), "/bin/sh",
                                "-c '(ulimit -f 0; exec ./dayspur test --once; echo \"the program did not start\") "
                                "2>&1 >/dev/null | cat'",
                                {.Date = ""});
    EXPECT_EQ(run.Out.rfind("dayspur: " + dir.File("dayspur.shown") + ": Disk full", 0), 0u) << run;
    EXPECT_EQ(LineCount(run.Out), 1) << run;
}
