// The real dayspur binary with --once, its date fixed for each start: each
// reminder once a day, the same-day reminders of days without a start caught
// up, every bad record shown around, two starts at once, and the files it
// tests never touched.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines LinesOf(const std::string& text)
{
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One event file of events spread over the year, listed in the settings
// file; its bytes and the settings file's are checked after every start.
class OnceProgramTest : public ProgramFixture {
protected:
    OnceProgramTest()
    {
        EventFile("family.evt", {{"Eve", SerialOfDay(1980, 12, 31)},
                                 {"New Year", SerialOfDay(1980, 1, 1)},
                                 {"Leap", SerialOfDay(1992, 2, 29)},
                                 {"Ann", SerialOfDay(1990, 3, 10)},
                                 {"Bob", SerialOfDay(1985, 3, 5)},
                                 {"Cy", SerialOfDay(1970, 2, 23)},
                                 {"Dee", SerialOfDay(1975, 2, 24)}});
        Belated(false);
    }

    // Same-day reminders on, advance reminders off, belated ones as asked,
    // within 3 days.
    void Belated(bool on)
    {
        SettingsLines({"", "3", "3", "F", on ? "T" : "F", "T", dir.File("family.evt")});
        eventBytes = ReadBytes(dir.File("family.evt"));
        settingsBytes = ReadBytes(Settings());
    }

    // One start on that day at noon; the files it tests must come out of it
    // as they went in.
    ProgramRun Run(const std::string& day, const std::string& arguments = "test --once",
                   const std::vector<std::string>& environment = {})
    {
        ProgramRun run = Start(arguments, {.Home = dir.Path(), .Environment = environment, .Date = day + " 12:00:00"});
        EXPECT_EQ(ReadBytes(dir.File("family.evt")), eventBytes) << day;
        EXPECT_EQ(ReadBytes(Settings()), settingsBytes) << day;
        return run;
    }

    // The lines of a start that went well.
    Lines Shown(const std::string& day, const std::string& arguments = "test --once")
    {
        ProgramRun run = Run(day, arguments);
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Err, "") << day;
        return LinesOf(run.Out);
    }

    std::string Record() const { return dir.File("dayspur.shown"); }

    std::string eventBytes, settingsBytes;
};

} // namespace

TEST_F(OnceProgramTest, EachReminderOnceADayAndTheMissedOnesCaughtUp)
{
    struct Step {
        const char* day;
        Lines lines;
        // The one line on standard error, after the record's path.
        const char* note = nullptr;
    };
    struct Case {
        const char* name;
        bool belated;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"two starts on one day", false, {{"1997-03-10", {"Ann (7)"}}, {"1997-03-10", {}}}},
        {"the next day", false, {{"1997-03-09", {}}, {"1997-03-10", {"Ann (7)"}}, {"1997-03-11", {}}}},
        {"off for 6 days",
         false,
         {{"1997-03-03", {}}, {"1997-03-10", {"Ann (7)", "It is 5 day(s) after Bob (12)"}}, {"1997-03-10", {}}}},
        {"off for 15 days: the first of them lies beyond 14 days back",
         false,
         {{"1997-02-22", {}},
          {"1997-03-10",
           {"Ann (7)", "It is 10 day(s) after Leap (5)", "It is 5 day(s) after Bob (12)",
            "It is 14 day(s) after Dee (22)"}}}},
        {"belated reminders on: what their window shows is not caught up",
         true,
         {{"1997-03-03", {"It is 3 day(s) after Leap (5)"}},
          {"1997-03-10", {"Ann (7)", "It is 5 day(s) after Bob (12)"}},
          {"1997-03-11", {"It is 1 day(s) after Ann (7)"}},
          {"1997-03-11", {}}}},
        {"belated reminders on, the missed day within their window",
         true,
         {{"1997-03-03", {"It is 3 day(s) after Leap (5)"}},
          {"1997-03-07", {"It is 2 day(s) after Bob (12)"}},
          {"1997-03-07", {}}}},
        {"29 February in a common year",
         false,
         {{"1997-02-27", {}}, {"1997-03-02", {"It is 2 day(s) after Leap (5)"}}}},
        {"29 February in a leap year", false, {{"1996-02-27", {}}, {"1996-03-02", {"It is 2 day(s) after Leap (4)"}}}},
        {"the turn of the year",
         false,
         {{"1996-12-29", {}}, {"1997-01-02", {"It is 2 day(s) after Eve (16)", "It is 1 day(s) after New Year (17)"}}}},
        {"the clock set back: no catch-up, everything due shown",
         false,
         {{"1997-03-12", {}},
          {"1997-03-10",
           {"Ann (7)"},
           "The last run it records is dated 1997-03-12, after today; every reminder is shown."},
          {"1997-03-10", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(Record().c_str());
        Belated(c.belated);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.day);
            ProgramRun run = Run(step.day);
            EXPECT_EQ(run.Status, 0) << run;
            EXPECT_EQ(LinesOf(run.Out), step.lines);
            EXPECT_EQ(run.Err, step.note ? "dayspur: " + Record() + ": " + step.note + "\n" : "");
        }
    }
}

TEST_F(OnceProgramTest, ABadRecordIsShownAroundWithOneLine)
{
    const std::string unrecorded = "every reminder is shown, and none is recorded.";
    // A record of a start earlier today that showed Ann, after one on 3 March:
    // believed, it would leave Ann out and catch Bob up.
    const std::string believed = "dayspur shown reminders\nday 1997-03-10\nsince 1997-03-03\nsame 1990-03-10 "
                                 + dir.File("family.evt") + " Ann\n";
    struct Case {
        const char* name;
        std::function<void(const std::string& record)> make;
        std::string note;
        // The next start with a sound record lets Ann out.
        bool replaced;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& record) { WriteBytes(record, "Ann was here\n"); },
         "Not a record of reminders shown; every reminder is shown.", true},
        {"empty", [](const std::string& record) { WriteBytes(record, ""); },
         "Not a record of reminders shown; every reminder is shown.", true},
        {"a record cut short", [&](const std::string& record) { WriteBytes(record, believed.substr(0, 50)); },
         "Not a record of reminders shown; every reminder is shown.", true},
        {"a FIFO", [](const std::string& record) { ::mkfifo(record.c_str(), 0666); },
         "File access denied; " + unrecorded, false},
        {"a folder", [](const std::string& record) { ::mkdir(record.c_str(), 0777); },
         "File access denied; " + unrecorded, false},
        {"unreadable",
         [&](const std::string& record) {
             WriteBytes(record, believed);
             ::chmod(record.c_str(), 0);
         },
         "File access denied; " + unrecorded, false},
    };
    // The program's folder, where its record lies, is the unprivileged
    // person's: the terminal test starts no window part, which would refuse it.
    ASSERT_TRUE(::chown(dir.Path().c_str(), 65534, 65534) == 0 || ::geteuid() != 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Record());
        // Everything the unprivileged person's starts write is theirs.
        for (const char* name : {"dayspur.shown.lock", "out.txt", "err.txt"})
            ::unlink(dir.File(name).c_str());
        // The person's own record, made by them.
        const ChildOptions unprivileged = {.Unprivileged = true, .AlarmSeconds = 60};
        const std::string seen = RunInChild(
            [&] {
                c.make(Record());
                ProgramRun run = Run("1997-03-10");
                return std::to_string(run.Status) + "\n" + run.Out + run.Err;
            },
            unprivileged);
        EXPECT_EQ(seen, "0\nAnn (7)\ndayspur: " + Record() + ": " + c.note + "\n");
        const std::string again = RunInChild([&] { return Run("1997-03-10").Out; }, unprivileged);
        EXPECT_EQ(again, c.replaced ? "" : "Ann (7)\n");
        EXPECT_EQ(ReadBytes(dir.File("family.evt")), eventBytes);
        EXPECT_EQ(ReadBytes(Settings()), settingsBytes);
    }
    std::filesystem::remove_all(Record());
}

TEST_F(OnceProgramTest, TwoStartsAtOnceShowEachReminderOnceBetweenThem)
{
    ASSERT_EQ(Shown("1997-03-03"), Lines {});
    const std::string folders[] = {dir.File("a"), dir.File("b")};
    ProgramRun runs[2];
    std::vector<std::thread> starts;
    for (int i = 0; i < 2; ++i) {
        ::mkdir(folders[i].c_str(), 0777);
        starts.emplace_back([&, i] {
            runs[i]
                = RunProgram(folders[i], program, "test --once", {.Home = dir.Path(), .Date = "1997-03-10 12:00:00"});
        });
    }
    for (std::thread& start : starts)
        start.join();
    EXPECT_EQ(runs[0].Err + runs[1].Err, "");
    // One of them showed both, the other, having waited for it, none.
    EXPECT_EQ(runs[0].Out + runs[1].Out, "Ann (7)\nIt is 5 day(s) after Bob (12)\n") << runs[0] << runs[1];
    EXPECT_TRUE(runs[0].Out.empty() || runs[1].Out.empty()) << runs[0] << runs[1];
}

TEST_F(OnceProgramTest, ALineInPlaceOfANotificationIsNotRecorded)
{
    // A bus address where nothing answers.
    const std::vector<std::string> noBus = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.File("no-bus")};
    for (const char* later : {"1997-03-10", "1997-03-11"}) {
        SCOPED_TRACE(later);
        ::unlink(Record().c_str());
        ASSERT_EQ(Shown("1997-03-09"), Lines {});
        ProgramRun run = Run("1997-03-10", "test --notify --once", noBus);
        EXPECT_EQ(run.Status, 0) << run;
        EXPECT_EQ(run.Out, "Ann (7)\n");
        EXPECT_EQ(run.Err.rfind("dayspur: no desktop notification service answers (", 0), 0u) << run.Err;
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        // Shown again by the next start, that day or as caught up the next.
        EXPECT_EQ(Shown(later),
                  std::string(later) == "1997-03-10" ? Lines {"Ann (7)"} : Lines {"It is 1 day(s) after Ann (7)"});
        EXPECT_EQ(Shown(later), Lines {});
    }
}

TEST_F(OnceProgramTest, WithoutOnceEveryStartShowsEverythingAndLeavesTheRecordAlone)
{
    ASSERT_EQ(Shown("1997-03-03"), Lines {});
    ASSERT_EQ(Shown("1997-03-10"), (Lines {"Ann (7)", "It is 5 day(s) after Bob (12)"}));
    const std::string record = ReadBytes(Record());
    EXPECT_EQ(Shown("1997-03-10", "test"), Lines {"Ann (7)"});
    EXPECT_EQ(Shown("1997-03-10", "test"), Lines {"Ann (7)"});
    EXPECT_EQ(ReadBytes(Record()), record);
    EXPECT_EQ(Shown("1997-03-10"), Lines {});
}

TEST_F(OnceProgramTest, TheRecordHoldsOnlyTheLastDayOverSixtyDailyStarts)
{
    TDateTime day = SerialOfDay(1997, 1, 1);
    for (int i = 0; i < 60; ++i, day += 1) {
        const DateParts parts = DateToParts(day);
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", parts.Year, parts.Month, parts.Day);
        SCOPED_TRACE(date);
        const Lines shown = Shown(date);
        // The three lines of the day, then one for each reminder shown.
        EXPECT_EQ(LineCount(ReadBytes(Record())), 3 + static_cast<int>(shown.size()));
    }
}

TEST_F(OnceProgramTest, OnceIsTakenOutWhereverItStands)
{
    struct Case {
        const char* name;
        const char* arguments;
    };
    const Case cases[] = {
        {"before test", "--once test"},
        {"in the same argument as test", "'test --once'"},
        {"with --notify between", "test --notify --once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(Record().c_str());
        EXPECT_EQ(Shown("1997-03-10"), Lines {"Ann (7)"});
        EXPECT_EQ(Shown("1997-03-10", c.arguments), Lines {});
    }
    ProgramRun run = Run("1997-03-10", "--help");
    EXPECT_NE(run.Out.find("  --once     show each reminder once a day"), std::string::npos) << run.Out;
    // Alone it is a window start, which asks for a display.
    run = Run("1997-03-10", "--once");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
}
