/*
 * Checks how a program works out its install prefix, its window part and its message catalogues
 * from the path of its executable. Folders are laid out in a temporary root and the expected paths
 * are built from that same root, so a real install on the machine plays no part.
 */
#include "places/install_tree.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The install tree is told by the folders that lie around the executable,
// never by a path built into the program.
TEST(InstallTreeTest, TheInstalledProgramIsToldByItsPlaceInItsTree)
{
    // Just folders are made, no executables, so the answers have to come from the path and the
    // folders around it.
    TempDir root;
    for (const char* folder : {"usr/bin", "usr/libexec/dayspur", "opt/bin", "copy/bin", "home/bin/old", "binx"})
        std::filesystem::create_directories(root.File(folder));
    struct Case {
        const char* name;
        const char* executable;
        const char* prefix;     // empty: a copy
        const char* windowPart; // the one it starts
        const char* catalogues; // where its message catalogues lie
    };
    // copy/bin has the right name but no libexec/dayspur next to it, so it counts as a copy and
    // finds its parts beside itself.
    const Case cases[] = {
        {"the program in bin beside libexec/dayspur", "usr/bin/dayspur", "usr/", "usr/libexec/dayspur/dayspur-window",
         "usr/share/locale/"},
        {"a renamed program there", "usr/bin/reminders", "usr/", "usr/libexec/dayspur/dayspur-window",
         "usr/share/locale/"},
        {"the window part in libexec/dayspur", "usr/libexec/dayspur/dayspur-window", "usr/",
         "usr/libexec/dayspur/dayspur-window", "usr/share/locale/"},
        {"a bin folder with no libexec/dayspur beside it", "copy/bin/dayspur", "", "copy/bin/dayspur-window",
         "copy/bin/locale/"},
        {"a folder below bin", "home/bin/old/dayspur", "", "home/bin/old/dayspur-window", "home/bin/old/locale/"},
        {"a folder whose name only begins like bin", "binx/dayspur", "", "binx/dayspur-window", "binx/locale/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string executable = root.File(c.executable);
        // The prefix of a copy is an empty string, which must not be turned into the path of the
        // temporary root.
        EXPECT_EQ(InstallPrefixOf(executable), *c.prefix ? root.File(c.prefix) : "");
        EXPECT_EQ(WindowPartOf(executable), root.File(c.windowPart));
        EXPECT_EQ(CatalogueFolderOf(executable), root.File(c.catalogues));
    }
}
