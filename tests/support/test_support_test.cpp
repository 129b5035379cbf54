// The shared fixtures hold up what other tests rest on: files that are
// really removed, privileges that are really dropped, event files laid out
// byte for byte, settings that come back when a guard ends, and program
// runs whose words and environment arrive as they were given.
#include "support/test_support.h"

#include "calendar/date_text.h"
#include "events/event_table.h"
#include "support/program_run.h"

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Falls back to the current folder when DAYSPUR_BINARY_DIR is not set, so without the variable the
// tests find the tool only if they start in the build folder.
std::string Tool()
{
    const char* build = std::getenv("DAYSPUR_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/support/make_event_file";
}

// The arguments go into a shell line as they are, so callers must quote paths and messages
// themselves. The result is the exit status, or -1 when the shell did not end normally; a tool
// that is not there gives the shell's 127, which no test here takes for a refusal.
int RunTool(const std::string& arguments)
{
    int status = std::system(("'" + Tool() + "' " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(RunInChild, UnprivilegedChildDropsToNobodyWithoutGroups)
{
    const bool root = ::geteuid() == 0;
    // A supplementary group of root's own, which the child must not keep.
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    ::getgroups(static_cast<int>(groups.size()), groups.data());
    const gid_t disk = 6;
    // Only root may call setgroups. Setting one group makes sure there is something to lose, even
    // where root started with none.
    if (root) {
        ASSERT_EQ(::setgroups(1, &disk), 0);
    }
    // Only text comes back from the child, so the three ids travel as one string: user, group,
    // number of supplementary groups.
    std::string who = RunInChild(
        [] {
            return std::to_string(::geteuid()) + " " + std::to_string(::getegid()) + " "
                   + std::to_string(::getgroups(0, nullptr));
        },
        {.Unprivileged = true});
    // The parent's groups are put back before the result is judged, so that later tests in this
    // process run with the groups they began with.
    if (root) {
        ASSERT_EQ(::setgroups(groups.size(), groups.data()), 0);
        EXPECT_EQ(who, "65534 65534 0");
    } else {
        // Without root there is no other user to change to. The part before the first space, the
        // user id, must then be the caller's own.
        EXPECT_EQ(who.substr(0, who.find(' ')), std::to_string(::geteuid()));
    }
}

TEST(RunInChild, ThrowInTheChildEndsTheChildAndIsReported)
{
    // Taken before the fork, to tell the two processes apart afterwards.
    const pid_t parent = ::getpid();
    std::string outcome = RunInChild([]() -> std::string { throw std::runtime_error("boom"); });
    // Only the parent gets here; a child that went on would run the rest of
    // the suite a second time.
    ASSERT_EQ(::getpid(), parent);
    EXPECT_EQ(outcome, "child failed: boom");
    EXPECT_EQ(RunInChild([]() -> std::string { throw 7; }),
              "child failed: something that is no std::exception was thrown");
    // abort() raises SIGABRT, which is signal 6 on Linux; no exception is involved, so the report
    // has to come from the child's wait status.
    EXPECT_EQ(RunInChild([]() -> std::string { ::abort(); }), "child failed: ended by signal 6");
}

TEST(RunInChild, TheAlarmAndTheDataLimitEndAChildThatRunsAway)
{
    struct Case {
        const char* name;
        std::function<std::string()> fn;
        ChildOptions options;
        const char* outcome;
    };
    const Case cases[] = {
        {"waits for ever",
         [] {
             for (;;)
                 ::pause();
             // Never reached, but it gives the lambda its return type; without it the type would
             // be void and would not convert to the std::function in Case.
             return std::string();
         },
         {.AlarmSeconds = 1},
         "did not end"},
        {"grows without end",
         [] {
             // The blocks are kept so that the use adds up: at 16 MiB each, the fourth at the
             // latest cannot fit under a limit of 64 MB.
             std::vector<std::vector<char>> kept;
             for (;;)
                 kept.emplace_back(std::size_t {16} << 20, 'x');
             return std::string();
         },
         // The sanitizer's allocator ends the program instead of throwing.
         {.DataLimitMb = 64},
         AddressSanitized ? "child failed: " : "child failed: std::bad_alloc"},
        {"within its limits", [] { return std::string("done"); }, {.AlarmSeconds = 10, .DataLimitMb = 64}, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunInChild(c.fn, c.options), c.outcome);
    }
}

TEST(TempDir, RemovesFoldersClosedToTheirOwner)
{
    // Unprivileged, so that the closed folders would stop a plain removal.
    std::string outcome = RunInChild(
        [] {
            // Declared outside the inner block, because the path is needed after dir is gone and
            // its destructor has done the removal.
            std::string path;
            {
                TempDir dir;
                path = dir.Path();
                ::mkdir(dir.File("closed").c_str(), 0755);
                ::mkdir(dir.File("closed/inner").c_str(), 0755);
                // The file is written while the folders are still open, and the modes are then
                // closed from the inside out. Closing the outer folder first would put the inner
                // ones out of the child's reach.
                WriteBytes(dir.File("closed/inner/file"), "x");
                ::chmod(dir.File("closed/inner/file").c_str(), 0);
                ::chmod(dir.File("closed/inner").c_str(), 0);
                ::chmod(dir.File("closed").c_str(), 0);
                ::symlink("/etc", dir.File("link").c_str());
            }
            return std::string(Exists(path) ? "kept" : "removed") + (Exists("/etc/hostname") ? "" : ", link followed");
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "removed");
}

TEST(FixedRegionalDates, RestoresTheSettingsBefore)
{
    FixedRegionalDates outer({DateOrder::MonthDayYear, '/'});
    {
        FixedRegionalDates inner({DateOrder::YearMonthDay, '-'});
        EXPECT_EQ(RegionalDateOrder(), DateOrder::YearMonthDay);
        EXPECT_EQ(RegionalDateSeparator(), '-');
        EXPECT_EQ(DateFieldText({1995, 3, 7}), "1995-3-7");
    }
    // The inner guard gives back what it found, the outer guard's values, and not some fixed
    // default.
    EXPECT_EQ(RegionalDateOrder(), DateOrder::MonthDayYear);
    EXPECT_EQ(RegionalDateSeparator(), '/');
}

TEST(EventFiles, RecordsAreLaidOutByteForByte)
{
    std::string bytes = EventFileBytes({{"Ann", 728652.0}, {std::string(255, '\xE9'), 1.5}});
    // A record is 1 length byte, 255 message bytes and 8 bytes of date, 264 in all. The second one
    // therefore starts at 264 and its date at 520.
    ASSERT_EQ(bytes.size(), 2u * 264);
    // The literal is split because a hex escape takes every hex digit that follows: "\x03Ann"
    // would read the A as part of the number.
    EXPECT_EQ(bytes.substr(0, 4), "\x03"
                                  "Ann");
    EXPECT_EQ(bytes.substr(4, 252), std::string(252, '\0'));
    // The length is given because the bytes begin with zeros, at which a plain C string would end.
    // As a double 728652.0 is 0x41263C9800000000, stored here lowest byte first.
    EXPECT_EQ(bytes.substr(256, 8), std::string("\0\0\0\0\x98\x3C\x26\x41", 8)) << "728652.0, little-endian";
    // 255 is the most a length byte can hold, and such a message leaves no room for fill.
    EXPECT_EQ(bytes.substr(264, 256), "\xFF" + std::string(255, '\xE9'));
    EXPECT_EQ(bytes.substr(520, 8), std::string("\0\0\0\0\0\0\xF8\x3F", 8)) << "1.5, little-endian";
    // The third argument is the fill byte. After the length byte and the "x", the other 254
    // message bytes must all be 'S'.
    EXPECT_EQ(EventRecordBytes("x", 0, 'S').substr(2, 254), std::string(254, 'S'));

    // The program reads what the builder writes, and writes it back the same.
    TempDir dir;
    MakeEventFile(dir.File("two.evt"), {{"Ann", 728652.0}, {"Bob", 730120.75}});
    EventTable table;
    OpenEventFile(table, dir.File("two.evt"));
    // An ASSERT, since the lines below read table[2]. The table counts from 1, so that is the
    // second record, Bob.
    ASSERT_EQ(table.NumEvents, 2);
    EXPECT_EQ(table[2].Message(), "Bob");
    EXPECT_EQ(table[2].Date(), 730120.75);
    EXPECT_EQ(EncodeEventFile(table), ReadBytes(dir.File("two.evt")));
}

TEST(EventFiles, SerialsCountFromTheFirstDayOfYearOne)
{
    struct Case {
        const char* name;
        int year, month, day;
        TDateTime serial;
    };
    // The serial is the number of days with 1 January of year 1 as day 1. The last row can be
    // checked by hand: 9999 * 365 + 2424 leap days = 3652059.
    const Case cases[] = {
        {"first day", 1, 1, 1, 1},
        {"Christmas 1995", 1995, 12, 25, 728652},
        {"leap day 2000", 2000, 2, 29, 730179},
        {"last day of 9999", 9999, 12, 31, 3652059},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SerialOfDay(c.year, c.month, c.day), c.serial);
    }
}

TEST(MakeEventFileTool, WritesThePairsInOrder)
{
    TempDir dir;
    // The file comes first, then message and date in turn. \xE9 is passed as a single byte and
    // must reach the record unchanged.
    ASSERT_EQ(RunTool("'" + dir.File("two.evt") + "' Ann 1990-03-10 'Bob and Caf\xE9' 1980-03-15"), 0);
    EXPECT_EQ(ReadBytes(dir.File("two.evt")),
              EventFileBytes({{"Ann", SerialOfDay(1990, 3, 10)}, {"Bob and Caf\xE9", SerialOfDay(1980, 3, 15)}}));
    ASSERT_EQ(RunTool("'" + dir.File("empty.evt") + "'"), 0);
    EXPECT_EQ(ReadBytes(dir.File("empty.evt")), "");

    struct Case {
        const char* name;
        std::string arguments;
    };
    // The cases share the name bad.evt, and it must not exist after any of them, so a refusal has
    // to come before the file is made. 256 bytes is one more than the length byte can count.
    const Case refused[] = {
        {"no file", ""},
        {"a message without its date", "'" + dir.File("bad.evt") + "' Ann"},
        {"29 February of a common year", "'" + dir.File("bad.evt") + "' Ann 1995-02-29"},
        {"month 13", "'" + dir.File("bad.evt") + "' Ann 1995-13-01"},
        {"the day first", "'" + dir.File("bad.evt") + "' Ann 10-03-1990"},
        {"text after the date", "'" + dir.File("bad.evt") + "' Ann 1990-03-10x"},
        {"a message of 256 bytes", "'" + dir.File("bad.evt") + "' " + std::string(256, 'm') + " 1990-03-10"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunTool(c.arguments), 2);
        EXPECT_FALSE(Exists(dir.File("bad.evt")));
    }
}

TEST(ProgramRunTest, WordsAndFoldersArriveAsGiven)
{
    TempDir dir;
    // Holds both kinds of quote, a variable, backticks and a final backslash, so a folder pasted
    // unquoted into a shell line would not be found.
    const std::string folder = dir.File("it's a \"folder\" $HOME `x` \\");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a single quote", "it's"}, {"only quotes", "''\"'"}, {"what a shell would expand", "$HOME `date` * ~ \\n"},
        {"a line end", "one\ntwo"}, {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument string is read as shell words, hence ShellQuoted. printf's %s adds no line
        // end and leaves backslashes in the text alone, so the output can be compared directly.
        ProgramRun run = RunProgram(folder, "/usr/bin/printf", "%s " + ShellQuoted(c.text), {.Date = ""});
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, c.text);
    }

    // Only PATH, HOME, the given words and the sanitizers' options; an empty
    // word is left out.
    ProgramRun run
        = RunProgram(folder, "/usr/bin/env", "", {.Home = folder, .Environment = {"A=it's $HOME", ""}, .Date = ""});
    // The comparison is of the whole output, so a variable that leaked in from the test's own
    // environment, or a changed order, fails it too.
    std::string expected = "PATH=/usr/bin:/bin\nHOME=" + folder + "\nA=it's $HOME\n";
    for (const std::string& word : SanitizerEnvironment())
        expected += word + "\n";
    EXPECT_EQ(run.Out, expected);
    EXPECT_FALSE(run.TimedOut);
}

TEST(ProgramRunTest, LimitsOfTimeAndDataReachTheRun)
{
    TempDir dir;
    ProgramRun run = RunProgram(dir.Path(), "/bin/sleep", "30", {.Date = "", .TimeoutSeconds = 1});
    EXPECT_TRUE(run.TimedOut);
    run = RunProgram(dir.Path(), "/bin/sh", "-c 'exit 7'", {.Date = "", .TimeoutSeconds = 5});
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.Status, 7);
    run = RunProgram(dir.Path(), "/bin/sh", "-c 'ulimit -d'", {.Date = "", .DataLimitMb = 64});
    // The shell reports this limit in units of 1024 bytes: 64 * 1024 = 65536.
    EXPECT_EQ(run.Out, AddressSanitized ? "unlimited\n" : "65536\n") << "a sanitized program runs without the limit";
}
