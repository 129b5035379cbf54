// Where the real program finds the part it hands over to, and what an install
// writes: a window part that someone else could have put in place or changed
// is never started, and an install stays inside its prefix.
#include "support/program_run.h"
#include "support/test_support.h"
#include "support/virtual_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uid_t Person = 65534;

// A copy of the program and its window part in a folder of their own below
// the fixture's, owned and set up by each case.
class WindowPartTest : public ProgramFixture {
protected:
    std::string CopyInto(const std::string& folder, mode_t folderMode, uid_t folderOwner, uid_t partOwner,
                         uid_t programOwner = 0)
    {
        ::mkdir(folder.c_str(), 0755);
        for (const char* name : {"dayspur", "dayspur-window"}) {
            const std::string copy = folder + "/" + name;
            std::filesystem::copy_file(dir.File(name), copy, std::filesystem::copy_options::overwrite_existing);
            ::chmod(copy.c_str(), 0755);
            const uid_t owner = std::string(name) == "dayspur" ? programOwner : partOwner;
            EXPECT_EQ(::chown(copy.c_str(), owner, owner), 0);
        }
        EXPECT_EQ(::chown(folder.c_str(), folderOwner, folderOwner), 0);
        ::chmod(folder.c_str(), folderMode);
        for (const char* stream : {"out.txt", "err.txt"}) {
            WriteBytes(folder + "/" + stream, "");
            ::chmod((folder + "/" + stream).c_str(), 0666);
        }
        return folder;
    }

    // "dayspur test" on a display that nobody serves: a window part that is
    // started says that it cannot open it and tests in the terminal.
    ProgramRun TestFrom(const std::string& folder) const
    {
        return RunProgram(folder, folder + "/dayspur", "test", {.Environment = {"DISPLAY=" + display}});
    }

    const std::string display = UnservedDisplayName();
};

} // namespace

TEST_F(WindowPartTest, APartSomeoneElseMayHavePlacedOrChangedIsNotStarted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give files to a second person";
    struct Case {
        const char* name;
        std::function<std::string(const std::string& folder)> setUp; // returns the window part's path
        const char* why;
    };
    const Case cases[] = {
        {"a part planted by another person in a sticky folder open to all",
         [&](const std::string& folder) { return CopyInto(folder, 01777, 0, Person) + "/dayspur-window"; },
         "belongs to someone else"},
        {"a sticky folder open to all",
         [&](const std::string& folder) { return CopyInto(folder, 01777, 0, 0) + "/dayspur-window"; },
         "may be written by others"},
        {"a folder of another person's",
         [&](const std::string& folder) { return CopyInto(folder, 0755, Person, 0) + "/dayspur-window"; },
         "belongs to someone else"},
        {"a folder the group may write",
         [&](const std::string& folder) { return CopyInto(folder, 0775, 0, 0) + "/dayspur-window"; },
         "may be written by others"},
        {"a link to a part in a folder open to all",
         [&](const std::string& folder) {
             CopyInto(folder, 0755, 0, 0);
             const std::string open = CopyInto(folder + "-open", 0777, 0, 0);
             ::unlink((folder + "/dayspur-window").c_str());
             ::symlink((open + "/dayspur-window").c_str(), (folder + "/dayspur-window").c_str());
             return open + "/dayspur-window";
         },
         "may be written by others"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.File("copy" + std::to_string(++n));
        const std::string part = c.setUp(folder);
        ProgramRun run = TestFrom(folder);
        EXPECT_EQ(run.Status, 1) << run;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind("dayspur: " + folder + "/dayspur-window: The window part is not started: ", 0), 0u)
            << run;
        EXPECT_NE(run.Err.find(c.why), std::string::npos) << run;
        EXPECT_EQ(LineCount(run.Err), 1) << run;
    }
}

TEST_F(WindowPartTest, APersonsOwnCopyStartsItsPart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give files to a second person";
    const std::string folder = CopyInto(dir.File("own"), 0755, Person, Person, Person);
    const std::string note = "dayspur: cannot open the display " + display + "; testing in the terminal.\n";
    // Run by the person, and by root.
    EXPECT_EQ(RunInChild(
                  [&] {
                      ProgramRun run = TestFrom(folder);
                      return std::to_string(run.Status) + " " + run.Err;
                  },
                  {.Unprivileged = true, .AlarmSeconds = 30}),
              "0 " + note);
    ProgramRun run = TestFrom(folder);
    EXPECT_EQ(run.Status, 0) << run;
    EXPECT_EQ(run.Err, note);
}

// Every file an install writes is inside its prefix (inside DESTDIR with
// it); the autostart entry goes to /etc/xdg/autostart only for /usr and
// /usr/local; the D-Bus service and the daily run's service start the
// program of the prefix installed to, whatever prefix the build was
// configured for.
TEST(InstallTest, AnInstallWritesOnlyUnderItsPrefix)
{
    TempDir root;
    struct Case {
        const char* name;
        bool staged; // DESTDIR=root/stage
        std::string prefix;
        std::string autostart; // the folder of the autostart entry
    };
    const Case cases[] = {
        {"a prefix of one's own", false, root.File("own"), root.File("own") + "/etc/xdg/autostart"},
        {"another prefix, staged", true, "/opt/dayspur", root.File("stage") + "/opt/dayspur/etc/xdg/autostart"},
        {"/usr, staged", true, "/usr", root.File("stage") + "/etc/xdg/autostart"},
        {"/usr/local, staged", true, "/usr/local", root.File("stage") + "/etc/xdg/autostart"},
    };
    const bool systemEntry = Exists("/etc/xdg/autostart/dayspur.desktop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root.File("stage"));
        const std::string inside = c.staged ? root.File("stage") : c.prefix;
        const std::string log = root.File("install.log");
        std::string install = (c.staged ? "DESTDIR=" + ShellQuoted(root.File("stage")) + " " : std::string())
                              + "cmake --install " + ShellQuoted(BuildDir()) + " --prefix " + ShellQuoted(c.prefix)
                              + " >" + ShellQuoted(log) + " 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << ReadBytes(log);
        std::istringstream lines(ReadBytes(log));
        int written = 0;
        for (std::string line; std::getline(lines, line);) {
            const std::string installing = "-- Installing: ";
            if (line.rfind(installing, 0) != 0)
                continue;
            ++written;
            EXPECT_EQ(line.rfind(installing + inside + "/", 0), 0u) << line;
        }
        EXPECT_GT(written, 10) << ReadBytes(log);
        EXPECT_TRUE(Exists(c.autostart + "/dayspur.desktop"));
        EXPECT_EQ(Exists("/etc/xdg/autostart/dayspur.desktop"), systemEntry);
        const std::string tree = (c.staged ? root.File("stage") : std::string()) + c.prefix;
        const std::string program = c.prefix + "/bin/dayspur";
        EXPECT_THAT(ReadBytes(tree + "/share/dbus-1/services/org.dayspur.dayspur.service"),
                    testing::HasSubstr("\nExec=" + program + " --once\n"));
        EXPECT_THAT(ReadBytes(tree + "/lib/systemd/user/dayspur.service"),
                    testing::HasSubstr("\nExecStart=" + program + " test --notify --once\n"));
    }
}
