// The real dayspur binary on its two paths: a terminal run that maps no Qt
// library, and a window start that hands over to the window part beside the
// program or in its install tree. Also --help and --version, which answer
// anywhere without the settings file.
#include "support/program_run.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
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
    return RunProgram(folder, program, arguments, {.Home = folder, .Environment = environment, .Date = date});
}

struct FileState {
    std::string Bytes;
    timespec Modified {};
};

FileState StateOf(const std::string& path)
{
    struct stat info { };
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

TEST_F(TerminalPathTest, OnlyAWindowStartLoadsQtOrLibical)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const std::string window = "DISPLAY=" + display.Name();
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
        {"list without a display", "list", "", "1997-03-10 12:00:00", false, nullptr},
        {"list on a display", "list", window.c_str(), "1997-03-10 12:00:00", false, nullptr},
        {"test --notify on a display, nothing due", "test --notify", window.c_str(), "1997-08-10 12:00:00", false, ""},
        {"test --once without a display", "test --once", "", "1997-03-10 12:00:00", false, "due (7)\n"},
        {"test in a window", "test", window.c_str(), "1997-08-10 12:00:00", true, ""},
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
        // libical brings ICU with it; the bus library is for a run with
        // something to send (Qt maps it for a window anyway).
        EXPECT_EQ(Loaded(run, "libical"), c.window);
        EXPECT_EQ(Loaded(run, "libicu"), c.window);
        if (!c.window) {
            EXPECT_FALSE(Loaded(run, "libsystemd"));
        }
        EXPECT_TRUE(StateOf(Settings()) == before) << "the settings file was changed";
    }
}

// The run of a login and of the morning timer, with nothing due, looks up
// each thing it needs once and nothing else: one start of one program, its
// own path read once, the settings file and the listed file found once
// each, no bus library and, in a language with a catalogue, no catalogue or
// locale file, since it shows no text.
TEST_F(TerminalPathTest, ALoginRunWithNothingDueLooksEachThingUpOnce)
{
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    // The sanitizers' runtime reads the program's path and maps of its own.
    if (AddressSanitized)
        GTEST_SKIP() << "counted on the program as built, not under the sanitizers";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    // Nothing due on the real date: the one event falls half a year away.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    EventFile("due.evt", {{"later", SerialOfDay(1990, (local.tm_mon + 6) % 12 + 1, 10)}});
    for (int run = 0; run < 2; ++run) { // the second finds today's record
        SCOPED_TRACE(run == 0 ? "first run of the day" : "a later run");
        ProgramRun traced = RunProgram(
            dir.Path(), "/usr/bin/strace",
            "-f -qq -o " + dir.File("trace.txt") + " -e trace=execve,openat,readlink,newfstatat " + program
                + " test --notify --once",
            {.Home = dir.Path(),
             .Environment = {"XDG_CONFIG_HOME=" + dir.File("config"), "LANG=de_DE.UTF-8", "DISPLAY=" + display.Name()},
             .Date = ""});
        EXPECT_EQ(traced.Status, 0) << traced;
        EXPECT_EQ(traced.Out + traced.Err, "");
        const std::string trace = ReadBytes(dir.File("trace.txt"));
        auto count = [&trace](const std::string& part) {
            std::size_t n = 0;
            for (std::size_t at = trace.find(part); at != std::string::npos; at = trace.find(part, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("execve("), 1u) << trace;
        EXPECT_EQ(count("readlink(\"/proc/self/exe\""), 1u) << trace;
        EXPECT_EQ(count("newfstatat(AT_FDCWD, \"" + Settings() + "\""), 1u) << trace;
        EXPECT_EQ(count("newfstatat(AT_FDCWD, \"" + dir.File("due.evt") + "\""), 1u) << trace;
        EXPECT_EQ(count("libsystemd"), 0u) << trace;
        EXPECT_EQ(count("/locale"), 0u) << trace;
        EXPECT_LE(count("/etc/localtime"), 1u) << trace;
    }
}

// import and export are the exchange part's, which maps libical and no Qt,
// on a display too.
TEST_F(TerminalPathTest, ImportAndExportMapLibicalAndNoQt)
{
    WriteBytes(dir.File("in.csv"), "1990-03-10,Ann\r\n");
    struct Case {
        const char* name;
        const char* arguments;
        const char* file; // what the command writes
    };
    const Case cases[] = {
        {"import", "import in.csv made.evt", "made.evt"},
        {"export", "export made.evt out.ics", "out.ics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = Start(c.arguments, {"LD_DEBUG=libs", "DISPLAY=:97"});
        EXPECT_EQ(run.Status, 0) << run;
        ASSERT_TRUE(Loaded(run, "libc.so.6")) << "the loader reported nothing: " << run.Err;
        EXPECT_TRUE(Loaded(run, "libical"));
        EXPECT_FALSE(Loaded(run, "libQt6"));
        EXPECT_FALSE(ReadBytes(dir.File(c.file)).empty());
    }
}

TEST_F(TerminalPathTest, HelpAndVersionAnswerAnywhereWithoutTheSettingsFile)
{
    // A settings file that a start would read and refuse: neither --help nor
    // --version reports it, and both leave it as it is.
    WriteBytes(Settings(), "\r\nseven\r\n3\r\nF\r\nF\r\nT\r\n");
    const std::string usage = "Usage: dayspur [test | hide | list [--days N]] [--notify] [--once]\n";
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
    for (const char* arguments : {"help", "version", "Help"}) {
        SCOPED_TRACE(arguments);
        ProgramRun run = Start(arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_NE(run.Err.find("no display"), std::string::npos) << run.Err;
    }
    // A spelling that begins with "-" is an option the program does not know.
    for (const char* arguments : {"--HELP", "-h", "--help2", "--Version", "-v"}) {
        SCOPED_TRACE(arguments);
        ProgramRun run = Start(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind(std::string("dayspur: unknown option ") + arguments + ".\n", 0), 0u) << run.Err;
    }
}

TEST_F(TerminalPathTest, AWindowPartThatCannotBeStartedIsReportedOnOneLine)
{
    const std::string part = dir.File("dayspur-window");
    const std::string good = ReadBytes(part);
    struct Case {
        const char* name;
        std::string bytes; // empty: no window part at all
        mode_t mode;
        std::string why;
    };
    const Case cases[] = {
        {"a copy with nothing beside it", "", 0,
         "The window part is not there (dayspur-window belongs beside the program"},
        {"not an executable", std::string(4096, 'x'), 0755, "The window part cannot be started: Exec format error"},
        {"no leave to run it", good, 0644, "The window part cannot be started: Permission denied"},
        {"others may change it", good, 0757, "The window part is not started: " + part + " may be written by others"},
    };
    const FileState before = StateOf(Settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(part.c_str());
        if (!c.bytes.empty()) {
            WriteBytes(part, c.bytes);
            ::chmod(part.c_str(), c.mode);
        }
        ProgramRun run = Start("test", {"DISPLAY=" + UnservedDisplayName()}, "1997-08-10 12:00:00");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(LineCount(run.Err), 1) << run.Err;
        EXPECT_EQ(run.Err.rfind("dayspur: " + part + ": " + c.why, 0), 0u) << run.Err;
        EXPECT_TRUE(StateOf(Settings()) == before);
    }
}

TEST(InstalledProgramTest, StartsTheWindowPartOfItsOwnTreeOnly)
{
    TempDir root;
    ::chmod(root.Path().c_str(), 0755);
    std::string install = "DESTDIR=" + ShellQuoted(root.Path()) + " cmake --install " + ShellQuoted(BuildDir()) + " >"
                          + ShellQuoted(root.File("install.log")) + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadBytes(root.File("install.log"));
    std::string program = root.Path() + DAYSPUR_INSTALL_BINDIR "/dayspur";
    std::string part = root.Path() + DAYSPUR_INSTALL_LIBEXECDIR "/dayspur/dayspur-window";
    ASSERT_TRUE(Exists(program));
    ASSERT_TRUE(Exists(part));

    // With no settings file nothing is tested, and test writes none.
    ProgramRun run = RunFrom(root.Path(), program, "test", {"LD_DEBUG=libs"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_FALSE(Loaded(run, "libQt6"));

    // The window part of its own tree, even with another one beside it.
    WriteBytes(root.Path() + DAYSPUR_INSTALL_BINDIR "/dayspur-window", "#!/bin/sh\necho beside\n");
    ::chmod((root.Path() + DAYSPUR_INSTALL_BINDIR "/dayspur-window").c_str(), 0755);
    // It cannot open the display it is given, and tests in the terminal.
    const std::string display = UnservedDisplayName();
    run = RunFrom(root.Path(), program, "test", {"LD_DEBUG=libs", "DISPLAY=" + display});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(Loaded(run, "libQt6Widgets")) << run.Err;
    EXPECT_NE(run.Err.find("dayspur: cannot open the display " + display + "; testing in the terminal.\n"),
              std::string::npos);

    // An installed program without its window part never takes another one.
    ::unlink(part.c_str());
    run = RunFrom(root.Path(), program, "test", {"DISPLAY=" + display});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("dayspur: " + part + ": The window part is not there", 0), 0u) << run.Err;
}
