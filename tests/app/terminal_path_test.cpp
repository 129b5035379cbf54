// The real dayspur binary on its two paths: a terminal run that maps no Qt
// library, and a window start that loads the window part from wherever the
// program was built or installed. Also --help and --version, which answer
// anywhere without the settings file.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs a program with a clean environment: no display unless one is given.
// A window that should not have opened waits for a person; it is stopped.
ProgramRun RunFrom(const std::string& folder, const std::string& program, const std::string& arguments,
               std::vector<std::string> environment = {}, const std::string& date = "1997-03-10 12:00:00")
{
    environment.insert(environment.begin(), "XDG_CONFIG_HOME=" + folder + "/config");
    return RunProgram(folder, program, arguments,
                      {.Home = folder, .Environment = environment, .Date = date});
}

struct FileState {
    std::string Bytes;
    timespec Modified {};
};

FileState StateOf(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {ReadBytes(path), info.st_mtim};
}

bool operator==(const FileState& a, const FileState& b)
{
    return a.Bytes == b.Bytes && a.Modified.tv_sec == b.Modified.tv_sec && a.Modified.tv_nsec == b.Modified.tv_nsec;
}

// A copy of the built program in a folder of its own, with its own settings
// file listing one event file whose event is due on 10 March.
class TerminalPathTest : public ProgramFixture {
protected:
    TerminalPathTest()
    {
        EventFile("due.evt", {{"due", SerialOfDay(1990, 3, 10)}});
        SettingsLines({"", "3", "3", "F", "F", "T", dir.File("due.evt")});
    }

    ProgramRun Start(const std::string& arguments, std::vector<std::string> environment = {},
                     const std::string& date = "1997-03-10 12:00:00") const
    {
        environment.insert(environment.begin(), "XDG_CONFIG_HOME=" + dir.File("config"));
        return ProgramFixture::Start(arguments, {.Home = dir.Path(), .Environment = environment, .Date = date});
    }
};

} // namespace

TEST_F(TerminalPathTest, OnlyAWindowStartLoadsQt)
{
    struct Case {
        const char* name;
        const char* arguments;
        const char* environment;
        const char* date;
        bool window;
        const char* out;
    };
    // On 10 August nothing is due, so the window start shows no box.
    const Case cases[] = {
        {"test without a display", "test", "", "1997-03-10 12:00:00", false, "due (7)\n"},
        {"--help on a display", "--help", "QT_QPA_PLATFORM=offscreen", "1997-03-10 12:00:00", false, nullptr},
        {"--version on a display", "--version", "DISPLAY=:97", "1997-03-10 12:00:00", false, nullptr},
        {"test in a window", "test", "QT_QPA_PLATFORM=offscreen", "1997-08-10 12:00:00", true, ""},
    };
    const FileState before = StateOf(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.arguments, {"LD_DEBUG=libs", c.environment}, c.date);
        EXPECT_EQ(run.Status, 0) << run.Err;
        if (c.out) {
            EXPECT_EQ(run.Out, c.out);
        }
        ASSERT_TRUE(Loaded(run, "libc.so.6")) << "the loader reported nothing: " << run.Err;
        EXPECT_EQ(Loaded(run, "libQt6"), c.window);
        EXPECT_EQ(Loaded(run, "dayspur_window.so"), c.window);
        EXPECT_TRUE(StateOf(Settings()) == before) << "the settings file was changed";
    }
}

TEST_F(TerminalPathTest, HelpAndVersionAnswerAnywhereWithoutTheSettingsFile)
{
    // A settings file that a start would read and refuse: neither --help nor
    // --version reports it, and both leave it as it is.
    WriteBytes(Settings(), "\r\nseven\r\n3\r\nF\r\nF\r\nT\r\n");
    const std::string usage = "Usage: dayspur [test | hide] [--notify]\n";
    const std::string version = "dayspur " DAYSPUR_VERSION "\n";
    struct Case {
        const char* name;
        const char* arguments;
        const std::string& out;
    };
    const Case cases[] = {
        {"--help", "--help", usage},
        {"--help before other words", "--help test", usage},
        {"--version after blanks in its argument", "' --version'", version},
        {"--version before other words", "--version hide", version},
    };
    const char* environments[] = {"", "DISPLAY=:97", "QT_QPA_PLATFORM=offscreen"};
    for (const Case& c : cases) {
        for (const char* environment : environments) {
            SCOPED_TRACE(std::string(c.name) + " with environment '" + environment + "'");
            const FileState before = StateOf(Settings());
            ProgramRun run = Start(c.arguments, {environment});
            EXPECT_EQ(run.Status, 0);
            EXPECT_EQ(run.Out.substr(0, c.out.size()), c.out);
            EXPECT_EQ(run.Err, "");
            EXPECT_TRUE(StateOf(Settings()) == before) << "the settings file was changed";

            ::unlink(Settings().c_str());
            run = Start(c.arguments, {environment});
            EXPECT_EQ(run.Status, 0);
            EXPECT_FALSE(Exists(Settings())) << "a settings file was written";
            WriteBytes(Settings(), before.Bytes);
        }
    }
    EXPECT_EQ(Start("--version").Out, version) << "the version is one line";
}

TEST_F(TerminalPathTest, OtherSpellingsAreOrdinaryStarts)
{
    // Without a display an ordinary start says so on one line and ends with 1.
    for (const char* arguments : {"--HELP", "-h", "help", "--help2", "--Version", "-v", "version"}) {
        SCOPED_TRACE(arguments);
        ProgramRun run = Start(arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_NE(run.Err.find("no display"), std::string::npos) << run.Err;
    }
}

TEST_F(TerminalPathTest, ABrokenWindowPartIsReportedOnOneLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"not a shared object", std::string(4096, 'x'), "invalid ELF header"},
        {"a library without the window's entry", ReadBytes("/lib/x86_64-linux-gnu/libm.so.6"), "undefined symbol"},
    };
    const FileState before = StateOf(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File("dayspur_window.so"), c.bytes);
        ProgramRun run = Start("test", {"QT_QPA_PLATFORM=offscreen"}, "1997-08-10 12:00:00");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_EQ(run.Err.rfind("dayspur: the window part cannot be loaded: ", 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(dir.File("dayspur_window.so")), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find(c.why), std::string::npos) << run.Err;
        EXPECT_TRUE(StateOf(Settings()) == before);
    }
}

// The program entry carries its own copy of the C++ runtime, while the window
// part and Qt use the shared one. The two must never meet: no library may
// take a symbol from the program entry, as Qt would take its standard
// streams or its string functions if the program exported them.
TEST_F(TerminalPathTest, TheWindowPartTakesNothingFromTheProgramEntry)
{
    ProgramRun run = Start("test", {"LD_DEBUG=bindings", "QT_QPA_PLATFORM=offscreen"}, "1997-08-10 12:00:00");
    EXPECT_EQ(run.Status, 0);
    ASSERT_NE(run.Err.find("dayspur_window.so [0] to "), std::string::npos)
        << "the loader reported no binding of the window part: " << run.Err.substr(0, 2000);
    const std::string toProgram = " to " + program + " [";
    std::string taken;
    for (std::size_t at = run.Err.find(toProgram); at != std::string::npos; at = run.Err.find(toProgram, at + 1)) {
        std::size_t start = run.Err.rfind('\n', at) + 1;
        taken += run.Err.substr(start, run.Err.find('\n', at) - start) + "\n";
    }
    EXPECT_EQ(taken, "") << "symbols bound to the program entry";
}

TEST(InstalledProgramTest, FindsItsWindowPartAndReportsItMissing)
{
    TempDir root;
    std::string install = "DESTDIR=" + ShellQuoted(root.Path()) + " cmake --install " + ShellQuoted(BuildDir())
        + " >" + ShellQuoted(root.File("install.log")) + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadBytes(root.File("install.log"));
    std::string program = root.Path() + DAYSPUR_INSTALL_BINDIR "/dayspur";
    std::string module = root.Path() + DAYSPUR_INSTALL_LIBDIR "/dayspur/dayspur_window.so";
    ASSERT_TRUE(Exists(program));
    ASSERT_TRUE(Exists(module));

    // With no settings file nothing is tested, and test writes none.
    ProgramRun run = RunFrom(root.Path(), program, "test", {"LD_DEBUG=libs"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_FALSE(Loaded(run, "libQt6"));

    run = RunFrom(root.Path(), program, "test", {"LD_DEBUG=libs", "QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Err.find("calling init: " + module), std::string::npos) << "the installed window part was not the one loaded: " << run.Err;

    // An installed program never takes the module from the build tree.
    ::unlink(module.c_str());
    run = RunFrom(root.Path(), program, "test", {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "dayspur: the window part cannot be loaded: dayspur_window.so is neither beside the program nor in "
                           + root.Path() + DAYSPUR_INSTALL_LIBDIR "/dayspur.\n");
}
