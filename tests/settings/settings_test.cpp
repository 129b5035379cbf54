/*
 * Runs the settings reader and writer against real files in a temporary folder and compares the
 * resulting values, bytes and failure messages. A file is six fixed lines, then a list: the
 * current event file, the day counts before and after, three switches, then one path a line. Tests
 * of the reader put raw bytes on disk and go through ReadAt, which turns a thrown Failure into a
 * value, so the half-changed settings can be checked along with the message. Paths that name
 * nothing usable are dropped on reading, so a test has to create the files it expects to get back.
 * Cases that depend on permission bits or a memory limit run in a child process.
 */
#include "settings/settings.h"

#include "host/failure.h"
#include "host/paths.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// The outcome of one read: the settings as they stand afterwards and the
// failure's message, if any.
struct ReadOutcome {
    // Holds the caller's starting values wherever the read did not get to, which is how a partial
    // read shows.
    Settings settings;
    // Empty when ReadSettings returned normally. The text is compared with its full length, so a
    // NUL inside a message counts.
    std::optional<std::string> failure;
};

// Catches Failure and nothing else: a std::bad_alloc passes through to the caller, and the test
// with the memory limit relies on that.
ReadOutcome ReadAt(const std::string& path, const Settings& before = {})
{
    ReadOutcome outcome {before, std::nullopt};
    try {
        ReadSettings(path, outcome.settings);
    } catch (const Failure& failure) {
        outcome.failure = failure.Message();
    }
    return outcome;
}

// Compares field by field without stopping at the first difference, so one run shows all that
// differ. A field added to Settings has to be added here too, or its errors go unnoticed.
void ExpectSettings(const Settings& actual, const Settings& expected)
{
    EXPECT_EQ(actual.EventFileName, expected.EventFileName);
    EXPECT_EQ(actual.BeforeDays, expected.BeforeDays);
    EXPECT_EQ(actual.AfterDays, expected.AfterDays);
    EXPECT_EQ(actual.BeforeOn, expected.BeforeOn);
    EXPECT_EQ(actual.AfterOn, expected.AfterOn);
    EXPECT_EQ(actual.SameDayOn, expected.SameDayOn);
    EXPECT_EQ(actual.FilesToTest, expected.FilesToTest);
}

// The day counts come in as int and are narrowed to 8 bits, so arguments have to stay within -128
// to 127; 200 would silently become -56 and make the expectation itself wrong.
Settings Make(std::string eventFile, int before, int after, bool beforeOn, bool afterOn, bool sameDayOn,
              std::vector<std::string> files = {})
{
    Settings settings;
    settings.EventFileName = std::move(eventFile);
    settings.BeforeDays = static_cast<std::int8_t>(before);
    settings.AfterDays = static_cast<std::int8_t>(after);
    settings.BeforeOn = beforeOn;
    settings.AfterOn = afterOn;
    settings.SameDayOn = sameDayOn;
    settings.FilesToTest = std::move(files);
    return settings;
}

class SettingsFile : public ::testing::Test {
protected:
    TempDir dir;
    // Built with dir.File, so it has to be declared after dir: members are initialized in the
    // order of their declaration.
    std::string path = dir.File("dayspur.dat");
};

} // namespace

// How the reader sees lines, shown through what the settings become.
TEST_F(SettingsFile, ReaderSeesLines)
{
    // Both files have to exist, or a successful read would empty the current event file and drop
    // the list entry.
    const std::string current = dir.File("current.evt");
    const std::string listed = dir.File("listed.evt");
    WriteBytes(current, "");
    WriteBytes(listed, "");
    // A path of exactly 255 bytes that names an existing file.
    std::string longPath = dir.File("");
    // The 4 is the length of ".evt": the filler brings folder, name and extension to exactly the
    // 255 bytes a line can hold.
    longPath += std::string(255 - longPath.size() - 4, 'n') + ".evt";
    ASSERT_EQ(longPath.size(), 255u);
    WriteBytes(longPath, "");
    std::string lfOnly;
    while (lfOnly.size() < 300)
        lfOnly += "7\n";

    // Every read starts from "old.evt", 1, 9, F, F, T; a failing read keeps
    // the old values from the failing line on.
    struct Case {
        const char* name;
        std::string bytes;
        Settings expected;
        // A case that gives no message demands that the read succeeds.
        std::optional<std::string> failure = std::nullopt;
    };
    const Case cases[] = {
        {"CR LF line ends", current + "\r\n7\r\n-2\r\nT\r\nF\r\nT\r\n" + listed + "\r\n",
         Make(current, 7, -2, true, false, true, {listed})},
        {"CR alone ends a line", current + "\r7\r-2\rF\rT\rF\r" + listed + "\r",
         Make(current, 7, -2, false, true, false, {listed})},
        {"no line end after the last line", "\r\n1\r\n2\r\nT\r\nT\r\nT\r\n" + listed,
         Make("", 1, 2, true, true, true, {listed})},
        {"only one LF after a CR belongs to the line end", "\r\n\n7\r\n3\r\n", Make("", 1, 9, false, false, true),
         "'\n7' is not a valid integer value"},
        {"LF alone is an ordinary character: line 1 takes 255 bytes", lfOnly,
         Make(lfOnly.substr(0, 255), 1, 9, false, false, true), "'' is not a valid integer value"},
        {"Ctrl-Z ends the data", "\r\n7\r\n3\r\nT\r\nT\r\nT\r\n\x1a" + listed + "\r\n",
         Make("", 7, 3, true, true, true)},
        {"Ctrl-Z within a line ends it and the data", "\r\n7\r\n3\x1aT\r\nT\r\nT\r\n",
         Make("", 7, 3, false, false, false)},
        {"a file ending after line 3: all switches off", "\r\n7\r\n3\r\n", Make("", 7, 3, false, false, false)},
        {"a file ending in line 3", "\r\n7\r\n3", Make("", 7, 3, false, false, false)},
        {"a file ending after line 1", current + "\r\n", Make(current, 1, 9, false, false, true),
         "'' is not a valid integer value"},
        {"an empty file", "", Make("", 1, 9, false, false, true), "'' is not a valid integer value"},
        {"only 255 bytes of a line count, the rest is skipped",
         longPath + "tail\r\n" + std::string(254, ' ') + "7" + "99\r\n3\r\nT\r\nT\r\nT\r\n" + longPath + "x\r\n",
         Make(longPath, 7, 3, true, true, true, {longPath})},
        {"after a failing line 3 the values before it are new, the later ones old",
         current + "\r\n5\r\nfive\r\nT\r\nT\r\nT\r\n", Make(current, 5, 9, false, false, true),
         "'five' is not a valid integer value"},
        {"a NUL in a line is one of its bytes, also in the message", "\r\n3\0x\r\n3\r\n"s,
         Make("", 1, 9, false, false, true), "'3\0x' is not a valid integer value"s},
        {"a NUL ends no line", "\r\n7\0\r\n"s, Make("", 1, 9, false, false, true),
         "'7\0' is not a valid integer value"s},
        {"a line may start with a NUL", "\r\n7\r\n\0"s + "3\r\nT\r\n", Make("", 7, 9, false, false, true),
         "'\0"s + "3' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        // SameDayOn starts as true and the other switches as false, so a switch set by a missing
        // line can be told from one that was not reached.
        ReadOutcome outcome = ReadAt(path, Make("old.evt", 1, 9, false, false, true));
        EXPECT_EQ(outcome.failure, c.failure);
        ExpectSettings(outcome.settings, c.expected);
    }
}

TEST_F(SettingsFile, SwitchesAreOnOnlyForASingleCapitalT)
{
    struct Case {
        const char* name;
        const char* line;
        bool on;
    };
    const Case cases[] = {
        {"capital T", "T", true},       {"small t", "t", false},        {"word", "TRUE", false},
        {"T and a space", "T ", false}, {"a space and T", " T", false}, {"F", "F", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE(which == 0 ? "line 4" : which == 1 ? "line 5" : "line 6");
            // The other two lines hold the opposite of the case's value.
            const char* other = c.on ? "F" : "T";
            std::string lines[3] = {other, other, other};
            lines[which] = c.line;
            WriteBytes(path, "\r\n3\r\n3\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
            ReadOutcome outcome = ReadAt(path);
            ASSERT_EQ(outcome.failure, std::nullopt);
            bool read[3] = {outcome.settings.BeforeOn, outcome.settings.AfterOn, outcome.settings.SameDayOn};
            for (int n = 0; n < 3; ++n)
                EXPECT_EQ(read[n], n == which ? c.on : !c.on) << "switch " << n + 4;
        }
    }
}

// Lines 2 and 3 are integer text, of which the low 8 bits count as a signed
// value; the writer gives back the value that was read.
TEST_F(SettingsFile, DayCountsAreIntegerText)
{
    struct Case {
        const char* name;
        const char* line;
        // Empty where the text must be refused.
        std::optional<int> value;
        // The text the writer produces for the value, null where the read fails and nothing is
        // written.
        const char* written;
    };
    // 300 is 256 + 44, so 44 remains; 200 has its top bit set and becomes 200 - 256 = -56;
    // 2147483647 ends in eight one bits, which is -1. The range check is on 32 bits and comes
    // before the cut, so 2147483648 is refused although its low 8 bits would be 0. Spaces are
    // skipped before the number but not after it, and a tab is not skipped at all.
    const Case cases[] = {
        {"leading space", " 7", 7, "7"},
        {"plus sign", "+7", 7, "7"},
        {"hexadecimal", "$0A", 10, "10"},
        {"minus one", "-1", -1, "-1"},
        {"low 8 bits of 300", "300", 44, "44"},
        {"low 8 bits of 256", "256", 0, "0"},
        {"200 is negative in 8 bits", "200", -56, "-56"},
        {"smallest", "-128", -128, "-128"},
        {"largest 32-bit value", "2147483647", -1, "-1"},
        {"trailing space", "7 ", std::nullopt, nullptr},
        {"word", "seven", std::nullopt, nullptr},
        {"beyond 32 bits", "2147483648", std::nullopt, nullptr},
        {"tab before the digits", "\t7", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text stands on both day lines, so one case covers both fields.
        WriteBytes(path, std::string("\r\n") + c.line + "\r\n" + c.line + "\r\nF\r\nF\r\nT\r\n");
        ReadOutcome outcome = ReadAt(path);
        if (!c.value) {
            EXPECT_EQ(outcome.failure, "'" + std::string(c.line) + "' is not a valid integer value");
            // Has to leave here: c.written is null for these cases and must not be joined to a
            // string below.
            continue;
        }
        ASSERT_EQ(outcome.failure, std::nullopt);
        EXPECT_EQ(outcome.settings.BeforeDays, *c.value);
        EXPECT_EQ(outcome.settings.AfterDays, *c.value);
        EXPECT_EQ(EncodeSettings(outcome.settings),
                  std::string("\r\n") + c.written + "\r\n" + c.written + "\r\nF\r\nF\r\nT\r\n");
    }
}

TEST_F(SettingsFile, OnlyExistingVisibleFilesAndFoldersAreKept)
{
    const std::string a = dir.File("a.evt"), b = dir.File("b.evt");
    WriteBytes(a, "");
    WriteBytes(b, "");
    WriteBytes(dir.File(".hidden.evt"), "");
    ::mkdir(dir.File("folder").c_str(), 0755);
    // After the six fixed lines come a, a missing file, a folder, a hidden file, an empty line, b
    // and a again. Order and duplicates have to survive the filtering.
    WriteBytes(path, a + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n" + a + "\r\n" + dir.File("gone.evt") + "\r\n"
                         + dir.File("folder") + "\r\n" + dir.File(".hidden.evt") + "\r\n\r\n" + b + "\r\n" + a
                         + "\r\n");
    ReadOutcome outcome = ReadAt(path);
    ASSERT_EQ(outcome.failure, std::nullopt);
    EXPECT_EQ(outcome.settings.EventFileName, a);
    // A folder is one of contacts.
    const std::string folder = dir.File("folder");
    EXPECT_EQ(outcome.settings.FilesToTest, (std::vector<std::string> {a, folder, b, a}));

    // The next write leaves out what was dropped.
    WriteSettings(path, outcome.settings);
    EXPECT_EQ(ReadBytes(path),
              a + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n" + a + "\r\n" + folder + "\r\n" + b + "\r\n" + a + "\r\n");
}

TEST_F(SettingsFile, CurrentEventFileThatIsGoneIsEmptied)
{
    ::mkdir(dir.File("folder").c_str(), 0755);
    WriteBytes(dir.File(".hidden.evt"), "");
    // The folder is refused here although the list of files accepts one: the two places follow
    // different rules.
    for (const std::string& name : {dir.File("gone.evt"), dir.File("folder"), dir.File(".hidden.evt")}) {
        SCOPED_TRACE(name);
        WriteBytes(path, name + "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
        ReadOutcome outcome = ReadAt(path);
        // A name that is gone is no error; the read goes on with an empty name.
        EXPECT_EQ(outcome.failure, std::nullopt);
        EXPECT_EQ(outcome.settings.EventFileName, "");
    }
}

TEST_F(SettingsFile, WriterBytes)
{
    struct Case {
        const char* name;
        Settings settings;
        std::string bytes;
    };
    // The day counts include both ends of the signed 8-bit range, -128 and 127. Paths are expected
    // exactly as given, with the space and the repeated entry kept.
    const Case cases[] = {
        {"defaults", DefaultSettings(), "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n"},
        {"everything set, negative windows",
         Make("/home/ann/dates.evt", -56, -128, true, true, false, {"/a.evt", "/b c.evt", "/a.evt"}),
         "/home/ann/dates.evt\r\n-56\r\n-128\r\nT\r\nT\r\nF\r\n/a.evt\r\n/b c.evt\r\n/a.evt\r\n"},
        {"all switches off", Make("", 127, 0, false, false, false), "\r\n127\r\n0\r\nF\r\nF\r\nF\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Over a longer file, so that nothing of the old content may stay.
        WriteBytes(path, std::string(1000, 'x'));
        WriteSettings(path, c.settings);
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(SettingsFile, WrittenSettingsReadBack)
{
    // The byte E9 on its own is not valid UTF-8, so this fails if a path is converted or checked
    // as text on its way out or in.
    const std::string a = dir.File("a.evt"), b = dir.File("b\xe9.evt");
    WriteBytes(a, "");
    WriteBytes(b, "");
    const Settings written = Make(b, -56, 10, true, false, true, {a, b, a});
    WriteSettings(path, written);
    ReadOutcome outcome = ReadAt(path);
    ASSERT_EQ(outcome.failure, std::nullopt);
    ExpectSettings(outcome.settings, written);
}

TEST_F(SettingsFile, WriteFailuresLeaveTheOldFile)
{
    const Settings settings = DefaultSettings();
    ::mkdir(dir.File("folder").c_str(), 0755);
    EXPECT_EQ(FailureOf([&] { WriteSettings(dir.File("folder"), settings); }), "File access denied");
    struct stat info { };
    // The failed save must not have replaced the folder by a file.
    EXPECT_TRUE(::stat(dir.File("folder").c_str(), &info) == 0 && S_ISDIR(info.st_mode));

    WriteBytes(path, "old\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
    ::chmod(path.c_str(), 0444);
    // Permission bits do not hold back root, so the save runs in an unprivileged child, whose
    // returned text becomes the outcome.
    std::string outcome
        = RunInChild([&] { return FailureOf([&] { WriteSettings(path, settings); }); }, {.Unprivileged = true});
    EXPECT_EQ(outcome, "File access denied");
    EXPECT_EQ(ReadBytes(path), "old\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
}

TEST_F(SettingsFile, ReadFailuresAreFileSystemMessages)
{
    EXPECT_EQ(ReadAt(dir.File("gone.dat")).failure, "File not found");
    WriteBytes(path, "\r\n3\r\n3\r\nF\r\nF\r\nT\r\n");
    ::chmod(path.c_str(), 0);
    // The content is valid, so the permission bits are the one thing that can fail. If the read
    // went through, the child would return "read" and the comparison would show it.
    EXPECT_EQ(RunInChild([&] { return ReadAt(path).failure.value_or("read"); }, {.Unprivileged = true}),
              "File access denied");
}

// Lines of any length read the same wherever the file's pieces happen to end:
// a line end split between two pieces, a Ctrl-Z at the start of one, the
// 255 bytes kept of a line that runs over several.
TEST_F(SettingsFile, LongLinesReadTheSameWhereverTheyEnd)
{
    const std::string listed = dir.File("listed.evt");
    WriteBytes(listed, "");
    // 255 is the longest line kept whole; the other lengths sit next to 4096 and 65536 or well
    // beyond them, to move line ends across likely piece boundaries.
    for (std::size_t length : {255u, 4094u, 4095u, 4096u, 4097u, 65535u, 65536u, 200000u}) {
        SCOPED_TRACE(length);
        const std::string first = std::string(length - 1, 'a') + "b";
        WriteBytes(path, first + "\r\n" + std::string(length - 1, ' ') + "7\r\n3\r\nT\r\nF\r\nT\r\n" + listed + "\r\n"
                             + std::string(length, 'x') + "\r\n\x1a" + listed + "\r\n");
        ReadOutcome outcome = ReadAt(path);
        if (length == 255) {
            // Within the limit the spaces before the 7 are all kept.
            EXPECT_EQ(outcome.failure, std::nullopt);
            EXPECT_EQ(outcome.settings.BeforeDays, 7);
        } else {
            // Cut at 255 bytes, line 2 is spaces only.
            EXPECT_EQ(outcome.failure, "'" + std::string(255, ' ') + "' is not a valid integer value");
            WriteBytes(path, first + "\r\n7\r\n3\r\nT\r\nF\r\nT\r\n" + std::string(length, 'x') + "\r\n" + listed
                                 + "\r\n\x1a" + listed + "\r\n");
            // Starts again from default settings, so nothing of the failed read carries over.
            outcome = ReadAt(path);
            EXPECT_EQ(outcome.failure, std::nullopt);
        }
        EXPECT_EQ(outcome.settings.BeforeDays, 7);
        EXPECT_EQ(outcome.settings.AfterDays, 3);
        EXPECT_TRUE(outcome.settings.BeforeOn && !outcome.settings.AfterOn && outcome.settings.SameDayOn);
        EXPECT_EQ(outcome.settings.FilesToTest, std::vector<std::string> {listed});
    }
}

// A huge settings file takes no more memory than a small one: a child that
// may not grow by more than 16 MB reads one of 100 MB, a single line.
TEST_F(SettingsFile, AHugeFileIsReadInLittleMemory)
{
    WriteBytes(path, "");
    ASSERT_EQ(::truncate(path.c_str(), 100 << 20), 0);
    std::string outcome = RunInChild(
        [&] {
            try {
                return ReadAt(path).failure.value_or("no failure");
            } catch (const std::bad_alloc&) {
                // Gives exhausted memory its own text, so a reader that stores the whole line
                // fails the comparison below with a clear cause.
                return std::string("out of memory");
            }
        },
        {.Unprivileged = true, .DataLimitMb = 16});
    EXPECT_EQ(outcome, "'' is not a valid integer value");
}
