#include "startup/startup_work.h"

#include "commands/terminal_run.h"
#include "host/failure.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string DefaultBytes = "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n";

TDateTime Day(int year, int month, int day)
{
    return DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(day));
}

// Settings text with all three reminder kinds on and both windows 3 days.
std::string SettingsBytes(const std::string& current, const std::vector<std::string>& files,
                          const std::string& windows = "3\r\n3")
{
    std::string text = current + "\r\n" + windows + "\r\nT\r\nT\r\nT\r\n";
    for (const std::string& file : files)
        text += file + "\r\n";
    return text;
}

int RecordsHeld(const EventTable& table)
{
    int held = 0;
    for (int n = 1; n <= MaxEvents; ++n)
        held += table.Holds(n) ? 1 : 0;
    return held;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Every start-up test runs on 10 March 1997; an event of 10 March 1990 is
// due with "(7)".
class StartupWork : public ::testing::Test {
protected:
    FixedClock clock {1997, 3, 10};
    TempDir dir;
    std::string settingsPath = dir.File("dayspur.dat");
    ProgramState state;
    std::vector<std::string> log;

    void Start()
    {
        RunStartupWork(
            state, settingsPath, [this](const std::string& text) { log.push_back("box: " + text); },
            [this](const std::string&, const std::string& message) { log.push_back("failure: " + message); });
    }

    // The close, with its failure as text.
    std::string Close()
    {
        try {
            RunCloseWork(state, settingsPath);
            return "closed";
        } catch (const Failure& failure) {
            return failure.Message();
        }
    }

    // Start and close as one summary, so that it can also be made in an
    // unprivileged child.
    std::string StartAndClose()
    {
        Start();
        std::string summary = Joined(log);
        summary += "settings: " + EncodeSettings(state.Settings) + "keep: " + (state.KeepSettingsFile ? "yes" : "no")
                   + "\nevents: " + std::to_string(state.Events.NumEvents) + " shown: " + std::to_string(state.CurEvent)
                   + "\n";
        summary += "close: " + Close() + "\n";
        summary += "records: " + std::to_string(RecordsHeld(state.Events)) + "\n";
        return summary;
    }
};

} // namespace

TEST_F(StartupWork, NoSettingsFileGivesTheDefaultsAndTestsNothing)
{
    state.Settings.FilesToTest = {"left over"};
    state.Events.Record(5);
    Start();
    EXPECT_EQ(log, std::vector<std::string> {});
    EXPECT_EQ(EncodeSettings(state.Settings), DefaultBytes);
    EXPECT_EQ(RecordsHeld(state.Events), 0);
    EXPECT_EQ(state.Events.NumEvents, 0);
    EXPECT_EQ(state.CurEvent, 1);
    EXPECT_FALSE(state.KeepSettingsFile);

    EXPECT_EQ(Close(), "closed");
    EXPECT_EQ(ReadBytes(settingsPath), DefaultBytes);
}

TEST_F(StartupWork, ListedFilesAreTestedInListOrderThenTheCurrentFileIsLoaded)
{
    const std::string a = dir.File("a.evt"), b = dir.File("b.evt"), current = dir.File("current.evt");
    MakeEventFile(a, {{"A today", Day(1990, 3, 10)}, {"A tomorrow", Day(1980, 3, 11)}});
    MakeEventFile(b, {{"B two days ago", Day(1990, 3, 8)}, {"B three days ago", Day(1990, 3, 7)}});
    MakeEventFile(current, {{"current today", Day(1990, 3, 10)}});
    // What is not found is left out of the list without a word: nothing
    // there, a FIFO, a hidden file, an empty line. A folder is one of
    // contacts, here with none.
    ::mkdir(dir.File("folder.evt").c_str(), 0755);
    ::mkfifo(dir.File("fifo.evt").c_str(), 0666);
    MakeEventFile(dir.File(".hidden.evt"), {{"hidden today", Day(1990, 3, 10)}});
    // The windows come from the file: two days behind are reminded, three not.
    WriteBytes(settingsPath, SettingsBytes(current,
                                           {a, dir.File("gone.evt"), dir.File("folder.evt"), b, dir.File("fifo.evt"),
                                            dir.File(".hidden.evt"), "", a},
                                           "1\r\n2"));
    Start();
    EXPECT_EQ(log, (std::vector<std::string> {
                       "box: A today (7)",
                       "box: It is 1 day(s) before A tomorrow (17)",
                       "box: It is 2 day(s) after B two days ago (7)",
                       "box: A today (7)",
                       "box: It is 1 day(s) before A tomorrow (17)",
                   }));
    EXPECT_EQ(state.Settings.FilesToTest, (std::vector<std::string> {a, dir.File("folder.evt"), b, a}));
    EXPECT_EQ(state.Settings.EventFileName, current);
    ASSERT_EQ(state.Events.NumEvents, 1);
    EXPECT_EQ(state.Events[1].Message(), "current today");
    EXPECT_EQ(state.CurEvent, 1);
}

// Each listed file that cannot be loaded is reported and skipped; the table
// still holds the file before it, which is not tested again.
TEST_F(StartupWork, ListedFileThatCannotBeLoadedIsReportedAndTheOthersTested)
{
    const std::string a = dir.File("a.evt"), damaged = dir.File("damaged.evt"), unreadable = dir.File("unreadable.evt"),
                      b = dir.File("b.evt");
    MakeEventFile(a, {{"A", Day(1990, 3, 10)}});
    WriteBytes(damaged, std::string(100, 'x'));
    ::chmod(damaged.c_str(), 0666);
    MakeEventFile(unreadable, {{"unreadable", Day(1990, 3, 10)}});
    ::chmod(unreadable.c_str(), 0222);
    MakeEventFile(b, {{"B", Day(1990, 3, 10)}});
    WriteBytes(settingsPath, SettingsBytes(b, {a, damaged, unreadable, b}));
    // Root may read any file, so the work runs unprivileged.
    std::string outcome = RunInChild(
        [&] {
            Start();
            return Joined(log) + "current: " + state.Settings.EventFileName
                   + "\nfirst event: " + state.Events[1].Message();
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "box: A (7)\n"
                       "failure: Read beyond end of file\n"
                       "failure: File access denied\n"
                       "box: B (7)\n"
                       "current: "
                           + b + "\nfirst event: B");
}

// The start-up reads the clock once: midnight passing while the first
// file's box is open leaves the second file tested against the same day.
TEST_F(StartupWork, MidnightDuringTheStartUpTestsEveryFileAgainstOneDay)
{
    const std::string a = dir.File("a.evt"), b = dir.File("b.evt");
    MakeEventFile(a, {{"A", Day(1990, 3, 10)}});
    MakeEventFile(b, {{"B", Day(1990, 3, 9)}});
    WriteBytes(settingsPath, SettingsBytes("", {a, b}));
    int reads = 0;
    ClockSource previous = SetClockSource([&reads] {
        return reads++ == 0 ? ClockReading {1997, 3, 9, 23, 59, 59, 99} : ClockReading {1997, 3, 10, 0, 0, 1, 0};
    });
    Start();
    SetClockSource(std::move(previous));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(log, (std::vector<std::string> {"box: It is 1 day(s) before A (7)", "box: B (7)"}));
}

TEST_F(StartupWork, CurrentFileThatCannotBeLoadedIsDropped)
{
    const std::string listed = dir.File("listed.evt"), current = dir.File("current.evt");
    MakeEventFile(listed, {{"listed", Day(1990, 3, 10)}});
    struct Case {
        const char* name;
        const char* currentBytes;
        std::string named;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no current file named", nullptr, "", {"box: listed (7)"}},
        {"current file gone", nullptr, current, {"box: listed (7)"}},
        {"current file damaged", "short", current, {"box: listed (7)", "failure: Read beyond end of file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(current.c_str());
        if (c.currentBytes)
            WriteBytes(current, c.currentBytes);
        WriteBytes(settingsPath, SettingsBytes(c.named, {listed}));
        state = ProgramState {};
        log.clear();
        Start();
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(state.Settings.EventFileName, "");
        // The table still holds the last tested file; the window begins a new
        // list over it.
        ASSERT_EQ(state.Events.NumEvents, 1);
        EXPECT_EQ(state.Events[1].Message(), "listed");
        EXPECT_EQ(state.CurEvent, 1);
    }
}

// A settings file that cannot be read is reported; the program runs on the
// defaults, tests nothing, and the close leaves the file as it was.
TEST_F(StartupWork, UnreadableSettingsFileIsKept)
{
    const std::string listed = dir.File("listed.evt"), current = dir.File("current.evt");
    MakeEventFile(listed, {{"listed", Day(1990, 3, 10)}});
    MakeEventFile(current, {{"current", Day(1990, 3, 10)}});
    // The file is left writable where it can be read, so that only the close's
    // own choice keeps it.
    struct Case {
        const char* name;
        std::string bytes;
        mode_t mode;
        const char* message;
    };
    const Case cases[] = {
        {"line 2 no integer", SettingsBytes(current, {listed}, "seven\r\n3"), 0666,
         "'seven' is not a valid integer value"},
        {"line 3 no integer", SettingsBytes(current, {listed}, "3\r\n$G"), 0666, "'$G' is not a valid integer value"},
        {"file ends after line 2", current + "\r\n3\r\n", 0666, "'' is not a valid integer value"},
        {"file may not be read", SettingsBytes(current, {listed}), 0, "File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(settingsPath, c.bytes);
        ::chmod(settingsPath.c_str(), c.mode);
        std::string outcome = RunInChild([&] { return StartAndClose(); }, {.Unprivileged = true});
        EXPECT_EQ(outcome, std::string("failure: ") + c.message + "\n" + "settings: " + DefaultBytes
                               + "keep: yes\nevents: 0 shown: 1\nclose: closed\nrecords: 0\n");
        ::chmod(settingsPath.c_str(), 0644);
        EXPECT_EQ(ReadBytes(settingsPath), c.bytes);
    }
}

TEST_F(StartupWork, CloseWritesTheSettingsAndReleasesEveryRecord)
{
    const std::string three = dir.File("three.evt"), one = dir.File("one.evt"), other = dir.File("other.evt");
    MakeEventFile(three, {{"x", Day(1990, 1, 1)}, {"y", Day(1990, 1, 2)}, {"z", Day(1990, 1, 3)}});
    MakeEventFile(one, {{"w", Day(1990, 1, 1)}});
    WriteBytes(settingsPath, SettingsBytes(one, {three}));
    Start();
    ASSERT_EQ(state.Events.NumEvents, 1);
    ASSERT_EQ(RecordsHeld(state.Events), 3); // slots beyond NumEvents keep their records

    state.Settings.EventFileName = other;
    state.Settings.BeforeDays = -56;
    state.Settings.AfterOn = false;
    state.Settings.FilesToTest.push_back(one);
    EXPECT_EQ(Close(), "closed");
    EXPECT_EQ(ReadBytes(settingsPath), other + "\r\n-56\r\n3\r\nT\r\nF\r\nT\r\n" + three + "\r\n" + one + "\r\n");
    EXPECT_EQ(RecordsHeld(state.Events), 0);
}

// A failing write still releases the records and reaches the caller.
TEST_F(StartupWork, FailingSettingsWriteStillReleasesTheRecords)
{
    const std::string listed = dir.File("listed.evt");
    MakeEventFile(listed, {{"not due", Day(1990, 1, 1)}});
    const std::string bytes = SettingsBytes(listed, {});

    ::mkdir(settingsPath.c_str(), 0755);
    OpenEventFile(state.Events, listed);
    EXPECT_EQ(Close(), "File access denied");
    EXPECT_EQ(RecordsHeld(state.Events), 0);
    ::rmdir(settingsPath.c_str());

    WriteBytes(settingsPath, bytes);
    ::chmod(settingsPath.c_str(), 0444);
    std::string outcome = RunInChild([&] { return StartAndClose(); }, {.Unprivileged = true});
    EXPECT_EQ(outcome, "settings: " + bytes + "keep: no\nevents: 1 shown: 1\nclose: File access denied\nrecords: 0\n");
    EXPECT_EQ(ReadBytes(settingsPath), bytes);
}

TEST_F(StartupWork, TerminalRun)
{
    const std::string good = dir.File("good.evt"), damaged = dir.File("damaged.evt");
    MakeEventFile(good, {
                            {"Caf\xe9 \x80uro", Day(1990, 3, 10)},
                            {"\x1b[2Jwipe", Day(1990, 3, 10)},
                            {"two\r\nlines\ttab", Day(1990, 3, 11)},
                        });
    WriteBytes(damaged, "short");
    // A damaged listed file whose name is made to drive a terminal: an
    // escape, a bell, "å" in UTF-8, a stray byte, a line feed, a C1 control
    // character and a delete.
    const std::string nasty = dir.File("\x1b]0;owned\x07\xc3\xa5r\xff\n\xc2\x9b[2J\x7f.evt");
    WriteBytes(nasty, "short");
    struct Case {
        const char* name;
        std::string settings; // empty: no settings file
        std::string out, err;
        int status;
    };
    const Case cases[] = {
        {"no settings file", "", "", "", 0},
        {"reminders as UTF-8 with control characters shown as ?", SettingsBytes("", {good}),
         "Caf\u00e9 \u20acuro (7)\n?[2Jwipe (7)\nIt is 1 day(s) before two??lines?tab (7)\n", "", 0},
        {"a failure goes to the error stream and the rest is tested", SettingsBytes("", {damaged, good}),
         "Caf\u00e9 \u20acuro (7)\n?[2Jwipe (7)\nIt is 1 day(s) before two??lines?tab (7)\n",
         "dayspur: " + damaged + ": Read beyond end of file.\n", 1},
        {"a settings line never reaches the terminal raw", SettingsBytes("", {good}, "\x1b]0;x\x07\r\n3"), "",
         "dayspur: " + settingsPath + ": '?]0;x?' is not a valid integer value.\n", 1},
        {"the current event file is named", SettingsBytes(damaged, {}), "",
         "dayspur: " + damaged + ": Read beyond end of file.\n", 1},
        {"a path prints as UTF-8 with control characters and stray bytes as ?", SettingsBytes("", {nasty}), "",
         "dayspur: " + dir.Path() + "/?]0;owned?\u00e5r???[2J?.evt: Read beyond end of file.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(settingsPath.c_str());
        if (!c.settings.empty())
            WriteBytes(settingsPath, c.settings);
        StringOut out, err;
        EXPECT_EQ(RunTerminalTest(settingsPath, out, err), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
        // The test run never writes the settings file.
        EXPECT_EQ(Exists(settingsPath), !c.settings.empty());
        if (!c.settings.empty()) {
            EXPECT_EQ(ReadBytes(settingsPath), c.settings);
        }
    }

    // On one stream, a failure stands between the boxes before and after it.
    MakeEventFile(dir.File("a.evt"), {{"A", Day(1990, 3, 10)}});
    WriteBytes(settingsPath, SettingsBytes("", {dir.File("a.evt"), damaged, good}));
    StringOut both;
    EXPECT_EQ(RunTerminalTest(settingsPath, both, both), 1);
    EXPECT_EQ(both.str(), "A (7)\ndayspur: " + damaged
                              + ": Read beyond end of file.\nCaf\u00e9 \u20acuro (7)\n?[2Jwipe (7)\n"
                                "It is 1 day(s) before two??lines?tab (7)\n");
}
