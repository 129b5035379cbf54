#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/text.h"
#include "support/test_support.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Paths, NamePartAndDirectoryPartSplitAtTheLastSlash)
{
    struct Case { const char* name; const char* path; const char* file; const char* directory; };
    const Case cases[] = {
        {"full path", "/home/ann/dates.evt", "dates.evt", "/home/ann/"},
        {"bare name", "dates.evt", "dates.evt", ""},
        {"colon is an ordinary character", "/a/b:c.evt", "b:c.evt", "/a/"},
        {"backslash is an ordinary character", "/a/b\\c.evt", "b\\c.evt", "/a/"},
        {"trailing slash", "/a/", "", "/a/"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNamePart(c.path), c.file);
        EXPECT_EQ(DirectoryPart(c.path), c.directory);
    }
}

TEST(Paths, FileFoundOnlyForVisibleRegularFiles)
{
    TempDir dir;
    WriteBytes(dir.File("plain.evt"), "x");
    WriteBytes(dir.File(".hidden.evt"), "x");
    ::mkdir(dir.File("folder").c_str(), 0755);
    EXPECT_TRUE(FileFound(dir.File("plain.evt")));
    EXPECT_FALSE(FileFound(dir.File(".hidden.evt")));
    EXPECT_FALSE(FileFound(dir.File("folder")));
    EXPECT_FALSE(FileFound(dir.File("missing.evt")));
    EXPECT_FALSE(FileFound(""));
    EXPECT_FALSE(FileFound("/dev/null"));
}

TEST(Failures, ErrorNumbersGiveTheSystemsMessages)
{
    TempDir dir;
    struct Case { const char* name; int error; std::string path; const char* message; };
    const Case cases[] = {
        {"missing file", ENOENT, dir.File("gone.evt"), "File not found"},
        {"missing directory", ENOENT, dir.File("nowhere/gone.evt"), "Invalid filename"},
        {"not a directory", ENOTDIR, "", "Invalid filename"},
        {"too many files", EMFILE, "", "Too many open files"},
        {"system table full", ENFILE, "", "Too many open files"},
        {"access", EACCES, "", "File access denied"},
        {"directory", EISDIR, "", "File access denied"},
        {"read-only file system", EROFS, "", "File access denied"},
        {"disk full", ENOSPC, "", "Disk full"},
        {"quota", EDQUOT, "", "Disk full"},
        {"anything else", EIO, "", "I/O error 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileErrorMessage(c.error, c.path), c.message);
    }
}

TEST(Failures, RunGuardedReportsAndGoesOn)
{
    std::string reported;
    auto report = [&](const std::string& message) { reported = message; };
    EXPECT_TRUE(RunGuarded([] {}, report));
    EXPECT_EQ(reported, "");
    EXPECT_FALSE(RunGuarded([] { throw Failure("Disk full"); }, report));
    EXPECT_EQ(reported, "Disk full");
    EXPECT_FALSE(RunGuarded([] { throw std::bad_alloc(); }, report));
    EXPECT_EQ(reported, "Out of memory");
}

TEST(Text, IntegerText)
{
    struct Case { const char* name; const char* text; std::optional<std::int32_t> value; };
    const Case cases[] = {
        {"plain", "7", 7}, {"leading space", " 7", 7}, {"plus", "+7", 7}, {"minus", "-1", -1},
        {"hexadecimal", "$0A", 10}, {"hexadecimal lower case", "$ff", 255},
        {"hexadecimal fills 32 bits", "$FFFFFFFF", -1}, {"hexadecimal too long", "$100000000", std::nullopt},
        {"hexadecimal empty", "$", std::nullopt}, {"trailing space", "7 ", std::nullopt},
        {"word", "seven", std::nullopt}, {"empty", "", std::nullopt}, {"sign only", "-", std::nullopt},
        {"largest", "2147483647", 2147483647}, {"smallest", "-2147483648", INT32_MIN},
        {"too large", "2147483648", std::nullopt}, {"tab is no blank", "\t7", std::nullopt},
        {"leading zeros", "007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseIntegerText(c.text), c.value);
    }
}

TEST(Text, CutsAt255Bytes)
{
    EXPECT_EQ(CutToLimit(std::string(300, 'a')).size(), 255u);
    std::string text(250, 'a');
    AppendCut(text, "bcdefgh");
    EXPECT_EQ(text, std::string(250, 'a') + "bcdef");
    AppendCut(text, "more");
    EXPECT_EQ(text.size(), 255u);
}

TEST(Text, Windows1252RoundTripsEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("\x80\xe9"), "\u20ac\u00e9");
    EXPECT_EQ(Utf8ToWin1252("\u20ac \u00e9 \u4e2d \xff"), "\x80 \xe9 ? ?");
    EXPECT_EQ(Win1252ToTerminalText("a\x1b[31m\x9d\x7f\x80"), "a?[31m??\u20ac");
}

TEST(ReplaceFile, WritesCompleteFilesAndKeepsModes)
{
    TempDir dir;
    std::string path = dir.File("dates.evt");
    ReplaceFile(path, "first");
    EXPECT_EQ(ReadBytes(path), "first");
    ::chmod(path.c_str(), 0640);
    ReplaceFile(path, "second");
    EXPECT_EQ(ReadBytes(path), "second");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A link is followed: the file it names gets the content, the link stays.
    std::string link = dir.File("link.evt");
    ASSERT_EQ(::symlink("dates.evt", link.c_str()), 0);
    ReplaceFile(link, "third");
    EXPECT_EQ(ReadBytes(path), "third");
    struct stat linkInfo {};
    ::lstat(link.c_str(), &linkInfo);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
}

TEST(ReplaceFile, FailuresLeaveTheOldContent)
{
    TempDir dir;
    ::mkdir(dir.File("folder").c_str(), 0755);
    try {
        ReplaceFile(dir.File("folder"), "x");
        ADD_FAILURE() << "a directory was written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "File access denied");
    }
    try {
        ReplaceFile(dir.File("nowhere/x.evt"), "x");
        ADD_FAILURE() << "a missing directory was written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message(), "Invalid filename");
    }

    std::string locked = dir.File("locked.evt");
    WriteBytes(locked, "old");
    ::chmod(locked.c_str(), 0444);
    std::string outcome = RunUnprivileged([&] {
        try {
            ReplaceFile(locked, "new");
            return std::string("written");
        } catch (const Failure& failure) {
            return failure.Message();
        }
    });
    EXPECT_EQ(outcome, "File access denied");
    EXPECT_EQ(ReadBytes(locked), "old");
}
