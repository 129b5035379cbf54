/*
 * Checks where the settings file lives and which folders a write to it may create. A table feeds
 * SettingsPathFor plain strings, so the path rules are tested without touching the environment,
 * while the other tests set real variables through EnvironmentGuard and work in temporary folders.
 * The guards must be in place before SettingsPath or WriteSettings is called, and each puts the
 * old value back when its scope ends, so no test sees another's variables.
 */
#include "startup/settings_path.h"

#include "host/paths.h"
#include "startup/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Sets or unsets an environment variable until the guard ends.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        // The old value is copied into a string because setenv and unsetenv may invalidate the
        // pointer getenv returned. If the variable was unset, old_ stays empty and the destructor
        // unsets it again.
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvironmentGuard() { Set(old_); }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    void Set(const std::optional<std::string>& value)
    {
        // An empty string is still set as a value; only nullopt removes the variable.
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Not copied, so the name must outlive the guard; the callers pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The permission bits of a path without its file type, or -1 if stat fails, so that a missing
// folder can never match an expected mode.
int Mode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

} // namespace

TEST(SettingsPathTest, InstalledProgramKeepsOneFilePerPersonAndACopyKeepsItsOwn)
{
    struct Case {
        const char* name;
        const char* executable;
        const char* installedBinDir;
        // Null stands for an unset variable, which differs from the empty string.
        const char* configHome;
        const char* home;
        const char* expected;
    };
    // Whole folders are compared, not prefixes: /usr/bin/old and /usr/binx both begin with
    // /usr/bin, yet programs there keep their file beside themselves.
    const Case cases[] = {
        {"a copy in a build tree keeps its file beside itself", "/home/ann/dayspur/build/src/app/dayspur",
         "/usr/bin", "/home/ann/cfg", "/home/ann", "/home/ann/dayspur/build/src/app/dayspur.dat"},
        {"the installed program uses XDG_CONFIG_HOME", "/usr/bin/dayspur", "/usr/bin", "/home/ann/cfg",
         "/home/ann", "/home/ann/cfg/dayspur/dayspur.dat"},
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
    // Were the test program taken for the installed one, the path would fall below this folder and
    // the comparison would fail.
    EnvironmentGuard config("XDG_CONFIG_HOME", "/nonexistent/config");
    const std::string expected =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dayspur.dat").string();
    EXPECT_EQ(SettingsPath(), expected);
    const std::filesystem::path saved = std::filesystem::current_path();
    TempDir elsewhere;
    std::filesystem::current_path(elsewhere.Path());
    // EXPECT lets the test go on after a mismatch, so the current folder is still restored below.
    EXPECT_EQ(SettingsPath(), expected);
    std::filesystem::current_path(saved);
}

TEST(SettingsPathTest, FirstWriteMakesThePersonsSettingsFolderPrivate)
{
    // Paths below a fresh temporary folder; home exists, the rest is missing.
    struct Case {
        const char* name;
        std::optional<std::string> configHome;
        std::string file;
        // Each folder the write has to create, outermost first; all must be 0700, not just the
        // last.
        std::vector<std::string> made;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME two folders deep", "/a/b", "/a/b/dayspur/dayspur.dat", {"/a", "/a/b", "/a/b/dayspur"}},
        {"~/.config when XDG_CONFIG_HOME is unset", std::nullopt, "/home/.config/dayspur/dayspur.dat",
         {"/home/.config", "/home/.config/dayspur"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::mkdir(dir.File("home").c_str(), 0755), 0);
        EnvironmentGuard config("XDG_CONFIG_HOME",
                                c.configHome ? std::optional<std::string>(dir.Path() + *c.configHome) : std::nullopt);
        // Set in both cases, so that the fallback to ~/.config lands in the temporary folder.
        EnvironmentGuard home("HOME", dir.File("home"));
        Settings settings = DefaultSettings();
        settings.FilesToTest = {"/tmp/a.evt"};

        ASSERT_EQ(FailureOf([&] { WriteSettings(dir.Path() + c.file, settings); }), "no failure");

        EXPECT_EQ(ReadBytes(dir.Path() + c.file), EncodeSettings(settings));
        for (const std::string& folder : c.made) {
            SCOPED_TRACE(folder);
            EXPECT_EQ(Mode(dir.Path() + folder), 0700);
        }
        // Home existed before the write, so its mode must be left alone.
        EXPECT_EQ(Mode(dir.File("home")), 0755);
    }
}

TEST(SettingsPathTest, AWriteElsewhereMakesNoFolder)
{
    TempDir dir;
    // The person's settings folder is set elsewhere, so the folder missing from the path below is
    // not one the write may create.
    EnvironmentGuard config("XDG_CONFIG_HOME", dir.File("config"));
    std::string file = dir.File("missing/dayspur.dat");

    EXPECT_EQ(FailureOf([&] { WriteSettings(file, DefaultSettings()); }), "Invalid filename");
    EXPECT_FALSE(Exists(dir.File("missing")));
    EXPECT_FALSE(Exists(dir.File("config")));
}
