// The real dayspur binary in a terminal with no display: each failure of the
// start-up work is one line on standard error that names the file it
// belongs to, as command-line programs do.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class TerminalFailure : public ProgramFixture {
protected:
    // "dayspur test" on 10 March 1997 with no display; the status, then
    // standard output and standard error, each after a line of its own.
    std::string RunTest() const
    {
        ProgramRun run = Start("test");
        return "status " + std::to_string(run.Status) + "\nout:\n" + run.Out + "err:\n" + run.Err;
    }
};

} // namespace

TEST_F(TerminalFailure, EachLineNamesTheFileItBelongsTo)
{
    std::string due = MakeEventFile(dir.File("due.evt"), {{"due", SerialOfDay(1990, 3, 10)}});
    std::string locked = MakeEventFile(dir.File("locked.evt"), {{"never read", SerialOfDay(1990, 3, 10)}});
    ::chmod(locked.c_str(), 0);
    std::string current = dir.File("current.evt");
    WriteBytes(current, std::string(300, 'x'));
    ::chmod(current.c_str(), 0666);
    SettingsLines({current, "3", "3", "F", "F", "T", locked, due});
    // Permission bits count only for a user other than root.
    EXPECT_EQ(RunInChild([&] { return RunTest(); }, {.Unprivileged = true}), "status 1\nout:\ndue (7)\nerr:\n"
                                                                             "dayspur: "
                                                                                 + locked
                                                                                 + ": File access denied.\n"
                                                                                   "dayspur: "
                                                                                 + current
                                                                                 + ": Read beyond end of file.\n");
}

TEST_F(TerminalFailure, DamagedSettingsFileIsNamed)
{
    struct Case {
        const char* name;
        std::string bytes;
        mode_t mode;
        std::string message;
    };
    const Case cases[] = {
        {"line 2 no integer", "\r\nseven\r\n3\r\n", 0644, "'seven' is not a valid integer value"},
        {"file ends after line 2", "\r\n3\r\n", 0644, "'' is not a valid integer value"},
        {"file may not be read", "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n", 0, "File access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Settings(), c.bytes);
        ::chmod(Settings().c_str(), c.mode);
        EXPECT_EQ(RunInChild([&] { return RunTest(); }, {.Unprivileged = true}),
                  "status 1\nout:\nerr:\ndayspur: " + Settings() + ": " + c.message + ".\n");
        ::chmod(Settings().c_str(), 0644);
        EXPECT_EQ(ReadBytes(Settings()), c.bytes) << "the test run writes nothing";
    }
}

// A file name is the file system's bytes: it prints as UTF-8, and nothing in
// it reaches the terminal as a control character or starts a line.
TEST_F(TerminalFailure, PathsCannotDriveTheTerminal)
{
    std::string name = dir.File("\xc3\xa5r \x1b[2J\x1b]0;owned\x07\n\xc2\x9b"
                                "31m.evt");
    WriteBytes(name, "short");
    SettingsLines({"", "3", "3", "F", "F", "T", name});
    EXPECT_EQ(RunTest(), "status 1\nout:\nerr:\ndayspur: " + dir.Path()
                             + "/\u00e5r ?[2J?]0;owned???31m.evt: Read beyond end of file.\n");
}
