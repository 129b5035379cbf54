/*
 * Checks where the settings file lies, which folders a write may create, and whose files the
 * program agrees to use. The path rules are tried first on plain strings, then on the running test
 * program. The later tests work on real folders below a temporary one, with XDG_CONFIG_HOME
 * pointed there before the settings code is called, because that variable decides which path
 * counts as the person's own. The last test runs the start-up and close work in an unprivileged
 * child and turns what happened into one line of steps to compare.
 */
#include "places/settings_path.h"

#include "host/paths.h"
#include "settings/settings.h"
#include "startup/startup_work.h"
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives the permission bits, including the set-id and sticky bits, or -1 when the path can't be
// examined. A link is followed, so the answer is the mode of its target.
int Mode(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

} // namespace

TEST(SettingsPathTest, InstalledProgramKeepsOneFilePerPersonAndACopyKeepsItsOwn)
{
    struct Case {
        const char* name;
        const char* executable;
        const char* installedBinDir;
        const char* configHome;
        const char* home;
        const char* expected;
    };
    // The executable's folder must equal the installed folder as a whole: /usr/binx and
    // /usr/bin/old both count as elsewhere, while the program's own name does not matter. An
    // installed program takes an absolute XDG_CONFIG_HOME, then .config below home, and with
    // neither falls back to the file beside the executable.
    const Case cases[] = {
        {"a copy in a build tree keeps its file beside itself", "/home/ann/dayspur/build/src/app/dayspur", "/usr/bin",
         "/home/ann/cfg", "/home/ann", "/home/ann/dayspur/build/src/app/dayspur.dat"},
        {"the installed program uses XDG_CONFIG_HOME", "/usr/bin/dayspur", "/usr/bin", "/home/ann/cfg", "/home/ann",
         "/home/ann/cfg/dayspur/dayspur.dat"},
        {"XDG_CONFIG_HOME unset gives ~/.config", "/usr/bin/dayspur", "/usr/bin", nullptr, "/home/ann",
         "/home/ann/.config/dayspur/dayspur.dat"},
        {"an empty XDG_CONFIG_HOME counts as unset", "/usr/bin/dayspur", "/usr/bin", "", "/home/ann",
         "/home/ann/.config/dayspur/dayspur.dat"},
        {"a relative XDG_CONFIG_HOME counts as unset", "/usr/bin/dayspur", "/usr/bin", "cfg", "/home/ann",
         "/home/ann/.config/dayspur/dayspur.dat"},
        {"trailing slashes give no doubled slash", "/usr/local/bin/dayspur", "/usr/local/bin/", "/home/ann/cfg//",
         "/home/ann/", "/home/ann/cfg/dayspur/dayspur.dat"},
        {"a folder below the installed one is elsewhere", "/usr/bin/old/dayspur", "/usr/bin", "/home/ann/cfg",
         "/home/ann", "/usr/bin/old/dayspur.dat"},
        {"a folder whose name only begins like the installed one is elsewhere", "/usr/binx/dayspur", "/usr/bin",
         "/home/ann/cfg", "/home/ann", "/usr/binx/dayspur.dat"},
        {"a renamed program in the installed folder is the installed program", "/usr/bin/dayspur-1", "/usr/bin",
         "/home/ann/cfg", "/home/ann", "/home/ann/cfg/dayspur/dayspur.dat"},
        {"no home folder leaves the installed folder", "/usr/bin/dayspur", "/usr/bin", nullptr, nullptr,
         "/usr/bin/dayspur.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsPathFor(c.executable, c.installedBinDir, c.configHome, c.home), c.expected);
    }
}

// Beside the executable, whatever the current folder is.
TEST(SettingsPathTest, ThisTestProgramIsACopyAndKeepsItsFileBesideItself)
{
    // If the test program were taken for an installed one, this folder would turn up in the path
    // and the comparison would fail.
    EnvironmentGuard config("XDG_CONFIG_HOME", "/nonexistent/config");
    const std::string expected
        = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dayspur.dat").string();
    EXPECT_EQ(SettingsPath(), expected);
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder goes out of scope. EXPECT_EQ lets the test reach that line even when the comparison
    // fails.
    const std::filesystem::path saved = std::filesystem::current_path();
    TempDir elsewhere;
    std::filesystem::current_path(elsewhere.Path());
    EXPECT_EQ(SettingsPath(), expected);
    std::filesystem::current_path(saved);
}

TEST(SettingsPathTest, FirstWriteMakesThePersonsSettingsFolderPrivate)
{
    // Paths below a fresh temporary folder; home exists, the rest is missing.
    struct Case {
        const char* name;
        // No value means the variable is unset for the case, which is different from set but
        // empty.
        std::optional<std::string> configHome;
        std::string file;
        // The folders the write has to create, parents included; each must end up private, not
        // just the last one.
        std::vector<std::string> made;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME two folders deep", "/a/b", "/a/b/dayspur/dayspur.dat", {"/a", "/a/b", "/a/b/dayspur"}},
        {"~/.config when XDG_CONFIG_HOME is unset",
         std::nullopt,
         "/home/.config/dayspur/dayspur.dat",
         {"/home/.config", "/home/.config/dayspur"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // This folder exists beforehand, and the check at the end of the loop shows that the write
        // leaves its mode alone. That check relies on a umask that clears none of the bits in
        // 0755.
        ASSERT_EQ(::mkdir(dir.File("home").c_str(), 0755), 0);
        EnvironmentGuard config("XDG_CONFIG_HOME",
                                c.configHome ? std::optional<std::string>(dir.Path() + *c.configHome) : std::nullopt);
        EnvironmentGuard home("HOME", dir.File("home"));
        Settings settings = DefaultSettings();
        // Makes the settings differ from the defaults, so the byte comparison would notice if
        // defaults were written instead.
        settings.FilesToTest = {"/tmp/a.evt"};

        ASSERT_EQ(FailureOf([&] { WriteSettings(dir.Path() + c.file, settings); }), "no failure");

        EXPECT_EQ(ReadBytes(dir.Path() + c.file), EncodeSettings(settings));
        for (const std::string& folder : c.made) {
            SCOPED_TRACE(folder);
            EXPECT_EQ(Mode(dir.Path() + folder), 0700);
        }
        EXPECT_EQ(Mode(dir.File("home")), 0755);
    }
}

TEST(SettingsPathTest, AWriteElsewhereMakesNoFolder)
{
    TempDir dir;
    // The person's settings folder is set to a different place from the file written below, so the
    // file gets no folder made for it. Neither folder may appear as a side effect.
    EnvironmentGuard config("XDG_CONFIG_HOME", dir.File("config"));
    std::string file = dir.File("missing/dayspur.dat");

    EXPECT_EQ(FailureOf([&] { WriteSettings(file, DefaultSettings()); }), "Invalid filename");
    EXPECT_FALSE(Exists(dir.File("missing")));
    EXPECT_FALSE(Exists(dir.File("config")));
}

// This person's settings folder is theirs alone. One that others may write
// is made private, with one line; one of someone else's, or a file or a link
// in it that someone else owns, is neither read nor written: the start-up
// reports "File access denied" for the settings file, runs on the defaults
// and the close leaves the file alone. The person is the unprivileged child,
// the other owner root.
TEST(SettingsPathTest, ThePersonsSettingsFolderIsTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another person";
    // Files are given to this user id, so it has to be the one the unprivileged child runs under.
    const uid_t person = 65534;
    struct Case {
        const char* name;
        std::function<void(const std::string& config, const std::string& other)> make;
        // Steps joined by bars, in order: note if something went to standard error, then what was
        // shown or what failed, then written or kept for the settings file.
        const char* outcome;
        // A value of -1 means the mode is not checked.
        int folderMode; // of config/dayspur afterwards
    };
    // Each case makes config/dayspur: a folder of the person's with a
    // settings file listing ann.evt (due today), unless it says otherwise;
    // other is a folder of root's with a settings file listing bob.evt.
    auto own = [person](const std::string& path, mode_t mode) {
        ::mkdir(path.c_str(), mode);
        ::chmod(path.c_str(), mode);
        // The mode is set a second time by chmod because mkdir leaves out the bits in the umask,
        // and 0777 would otherwise come out narrower. The result tells whether the change of owner
        // worked.
        return ::chown(path.c_str(), person, person) == 0;
    };
    // Ann's date is 10 March 1990 and the clock is set to 10 March 1997, hence the 7. Bob's name
    // in a result would mean that the other person's settings had been read.
    const Case cases[] = {
        {"the person's private folder",
         [&](const std::string& config, const std::string&) { own(config + "/dayspur", 0700); },
         "shown: Ann (7)|written", 0700},
        {"the person's folder open to others",
         [&](const std::string& config, const std::string&) { own(config + "/dayspur", 0777); },
         "note|shown: Ann (7)|written", 0700},
        {"the person's folder open to the group",
         [&](const std::string& config, const std::string&) { own(config + "/dayspur", 0770); },
         "note|shown: Ann (7)|written", 0700},
        {"a folder of someone else's",
         [&](const std::string& config, const std::string&) { ::mkdir((config + "/dayspur").c_str(), 0755); },
         "failed: File access denied|kept", 0755},
        {"a link to a folder of someone else's",
         [&](const std::string& config, const std::string& other) {
             ::symlink(other.c_str(), (config + "/dayspur").c_str());
             ::lchown((config + "/dayspur").c_str(), person, person);
         },
         "failed: File access denied|kept", 0755},
        {"a link of someone else's to a folder of the person's",
         [&](const std::string& config, const std::string&) {
             // The target is the person's own, but the link is made by root and stays root's, and
             // that alone must be enough for a refusal.
             own(config + "/elsewhere", 0700);
             ::symlink((config + "/elsewhere").c_str(), (config + "/dayspur").c_str());
         },
         "failed: File access denied|kept", -1},
        {"a settings file of someone else's",
         [&](const std::string& config, const std::string&) { own(config + "/dayspur", 0700); },
         "failed: File access denied|kept", 0700},
        {"a link of someone else's in place of the settings file",
         [&](const std::string& config, const std::string&) { own(config + "/dayspur", 0777); },
         "note|failed: File access denied|kept", 0700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string config = dir.File("config");
        ASSERT_TRUE(own(config, 0700));
        const std::string other = dir.File("other");
        ::mkdir(other.c_str(), 0755);
        MakeEventFile(dir.File("ann.evt"), {{"Ann", SerialOfDay(1990, 3, 10)}});
        MakeEventFile(dir.File("bob.evt"), {{"Bob", SerialOfDay(1980, 3, 10)}});
        WriteSettingsLines(other + "/dayspur.dat", {"", "3", "3", "F", "F", "T", dir.File("bob.evt")});
        c.make(config, other);
        const std::string settingsPath = config + "/dayspur/dayspur.dat";
        const std::string name = c.name;
        // The prefix matches the first three cases. Files written here belong to root, so the one
        // case that needs a foreign settings file simply goes without the chown.
        if (name == "a settings file of someone else's" || name.starts_with("the person's")) {
            WriteSettingsLines(settingsPath, {"", "3", "3", "F", "F", "T", dir.File("ann.evt")});
            if (name.starts_with("the person's")) {
                ASSERT_EQ(::chown(settingsPath.c_str(), person, person), 0);
            }
        }
        if (name == "a link of someone else's in place of the settings file") {
            // The target belongs to the person and could be written by them, so its contents show
            // whether a write went through the link.
            WriteBytes(dir.File("profile"), "kept");
            ::chown(dir.File("profile").c_str(), person, person);
            ::symlink(dir.File("profile").c_str(), settingsPath.c_str());
        }
        // Kept for comparison after the run; a missing file counts as empty.
        const std::string before = Exists(settingsPath) ? ReadBytes(settingsPath) : "";

        EnvironmentGuard configHome("XDG_CONFIG_HOME", config);
        // Without this the case could pass for the wrong reason, since the ownership rules concern
        // just the person's own settings file.
        ASSERT_TRUE(PersonsSettingsFile(settingsPath)) << "the file is the installed program's for the person";
        const std::string outcome = RunInChild(
            [&] {
                FixedClock clock {1997, 3, 10};
                ProgramState state;
                std::string text;
                // The notes go to standard error: a pipe here, read once
                // the work is done (they are a line or two).
                int notes[2];
                if (::pipe(notes) != 0)
                    return std::string("|no pipe\n");
                // Standard error is saved so that it can be put back before the pipe is read.
                // Putting it back closes the last write end; while one stayed open, the read loop
                // would wait forever for the end of the data.
                const int saved = ::dup(STDERR_FILENO);
                ::dup2(notes[1], STDERR_FILENO);
                ::close(notes[1]);
                RunStartupWork(
                    state, settingsPath, [&](const std::string& shown) { text += "|shown: " + shown; },
                    [&](const std::string& path, const std::string& message) {
                        text += "|failed: " + message + (path == settingsPath ? "" : " for " + path);
                    });
                // Changes the settings after the start-up, so that a close which is allowed to
                // write leaves different bytes in the file.
                state.Settings.FilesToTest.push_back("/a/file/of/this/run.evt");
                text += "|" + FailureOf([&] { RunCloseWork(state, settingsPath); });
                ::dup2(saved, STDERR_FILENO);
                ::close(saved);
                std::string err;
                char buffer[4096];
                for (ssize_t got; (got = ::read(notes[0], buffer, sizeof buffer)) > 0;)
                    err.append(buffer, static_cast<std::size_t>(got));
                ::close(notes[0]);
                if (!err.empty())
                    text = "|note" + text;
                // The first line holds the steps and the rest is the text from standard error,
                // which is how the parent takes it apart.
                return text + "\n" + err;
            },
            {.Unprivileged = true});
        const std::string lines = outcome.substr(outcome.find('\n') + 1);
        // Drops the leading bar and the line end: "|shown: Ann (7)|no failure" becomes "shown: Ann
        // (7)|no failure".
        std::string steps = outcome.substr(1, outcome.find('\n') - 1);
        // Judged by the file itself, because a close that leaves the file alone also reports no
        // failure.
        const bool written = Exists(settingsPath) && ReadBytes(settingsPath) != before;
        // The closing "|no failure" gives way to what became of the file, as in "shown: Ann
        // (7)|written". If the close did fail, rfind finds nothing, its message stays in the text
        // and the comparison fails.
        steps = steps.substr(0, steps.rfind("|no failure")) + (written ? "|written" : "|kept");
        EXPECT_EQ(steps, c.outcome);
        EXPECT_EQ(LineCount(lines), std::string(c.outcome).starts_with("note") ? 1 : 0) << lines;
        if (c.folderMode >= 0) {
            EXPECT_EQ(Mode(config + "/dayspur"), c.folderMode);
        }
        // The other person's file must be unchanged in every case, also when the settings folder
        // is a link to the folder it lies in.
        EXPECT_EQ(ReadBytes(other + "/dayspur.dat"), "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n" + dir.File("bob.evt") + "\r\n");
        // The profile file exists just in the case that links to it.
        if (Exists(dir.File("profile"))) {
            EXPECT_EQ(ReadBytes(dir.File("profile")), "kept");
        }
    }
}
