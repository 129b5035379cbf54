/*
 * Checks the helpers that stand between the program and the system: path splitting, failure
 * messages, translated patterns, text encodings, file saving and the standard descriptors. The
 * text tests are mostly tables whose rows run under SCOPED_TRACE, so that a failure names its row.
 * The saving tests work on real files in a TempDir: they set up owners, modes, links or leftovers,
 * call ReplaceFile, then compare the content, the file's attributes and the names left in the
 * folder. Failures are compared as text, "no failure" standing for success. Saves that must lack
 * root's rights run in a child, and tests that give files to other users are skipped without root.
 */
#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/standard_streams.h"
#include "host/text.h"
#include "host/translate.h"
#include "support/test_support.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Gives the bare names of the entries directly in the folder, hidden ones, folders and links
// included. As a set they compare without regard to the order in which the system lists them, so
// one comparison shows both a lost file and a leftover scratch file.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

// The directory part keeps its slash, so in these rows the two parts joined give the path back:
// "/a/" and "b:c.evt" make "/a/b:c.evt". A path without a slash has an empty directory part, and
// one that ends in a slash has an empty file part.
TEST(Paths, NamePartAndDirectoryPartSplitAtTheLastSlash)
{
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* directory;
    };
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

// Existence is not enough: /dev/null exists but is a device, and the hidden file is a regular one
// refused for the dot that starts its name.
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
    struct Case {
        const char* name;
        int error;
        std::string path;
        const char* message;
    };
    // ENOENT is the one error here whose message depends on the path. In the first row the folder
    // exists and just the file is missing; in the second the folder itself is missing, which makes
    // the name invalid. The other rows pass an empty path because their number alone decides. EIO
    // has no text of its own, so its number, 5, is shown.
    const Case cases[] = {
        {"missing file", ENOENT, dir.File("gone.evt"), "File not found"},
        {"missing directory", ENOENT, dir.File("nowhere/gone.evt"), "Invalid filename"},
        {"not a directory", ENOTDIR, "", "Invalid filename"},
        {"a name component too long", ENAMETOOLONG, "", "Invalid filename"},
        {"a loop of symbolic links", ELOOP, "", "Invalid filename"},
        {"too many files", EMFILE, "", "Too many open files"},
        {"system table full", ENFILE, "", "Too many open files"},
        {"access", EACCES, "", "File access denied"},
        {"directory", EISDIR, "", "File access denied"},
        {"read-only file system", EROFS, "", "File access denied"},
        {"disk full", ENOSPC, "", "Disk full"},
        {"quota", EDQUOT, "", "Disk full"},
        {"file-size limit", EFBIG, "", "Disk full"},
        {"anything else", EIO, "", "I/O error 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileErrorMessage(c.error, c.path), c.message);
    }
}

// A run that ends normally returns true and leaves the report uncalled, which the still empty
// string shows. A Failure is reported with its own message and std::bad_alloc with a fixed one;
// both return false instead of letting the exception out.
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

// A line of a file quoted in a message may hold any byte, a NUL included.
TEST(Failures, MessagesAreByteStrings)
{
    const char bytes[] = "'3\0x' is not a valid integer value";
    // The length is given because a string built from the pointer alone would end at the NUL,
    // after two bytes. sizeof also counts the literal's closing NUL, hence the minus one: 5 bytes
    // up to the second quote and 29 after it make 34.
    const std::string message(bytes, sizeof bytes - 1);
    ASSERT_EQ(message.size(), 34u);
    EXPECT_EQ(Failure(message).Message(), message);
    std::string reported;
    RunGuarded([&] { throw Failure(message); }, [&](const std::string& text) { reported = text; });
    EXPECT_EQ(reported, message);
    EXPECT_EQ(MessageToTerminalText(reported), "'3?x' is not a valid integer value");
}

TEST(Paths, NamesTheSettingsFileCouldNotKeepAreRefused)
{
    struct Case {
        const char* name;
        std::string path;
        bool kept;
    };
    // The limit of 255 bytes is on the whole path, not on its last part: the slash and 254 letters
    // just fit, one letter more does not. Line ends and Ctrl-Z are refused wherever they stand,
    // while a byte such as \xe9 passes without having to be UTF-8.
    const Case cases[] = {
        {"plain", "/home/ann/dates.evt", true},
        {"spaces, colons and Latin-1", "/a/b c:d\xe9.evt", true},
        {"255 bytes", "/" + std::string(254, 'n'), true},
        {"256 bytes", "/" + std::string(255, 'n'), false},
        {"a CR", "/a/b\rc.evt", false},
        {"an LF", "/a/b\nc.evt", false},
        {"a CR LF at the end", "/a/b.evt\r\n", false},
        {"a Ctrl-Z", "/a/b\x1a.evt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf([&] { CheckKeepableName(c.path); }), c.kept ? "no failure" : "Invalid filename");
    }
}

TEST(Translations, PatternsAreFilledInTheirLanguagesOrder)
{
    struct Case {
        const char* name;
        const char* pattern;
        const char* filled;
    };
    // A plain %d or %s takes the next value whatever its letter, and %2$s takes the second. What
    // cannot be filled stays as written and uses up no value: after "%12" the following %s still
    // gets the first value, "3". "%3$s" stays because there are just two values.
    const Case cases[] = {
        {"in turn", "It is %d day(s) before %s", "It is 3 day(s) before Ann"},
        {"by position", "%2$s: in %1$d days", "Ann: in 3 days"},
        {"a position left out", "Tomorrow: %2$s", "Tomorrow: Ann"},
        {"a percent sign", "100%% %2$s", "100% Ann"},
        {"no value there", "%3$s and %x and %", "%3$s and %x and %"},
        {"digits that are no position", "%12 %s", "%12 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filled(c.pattern, {"3", "Ann"}), c.filled);
    }
    // A value is any bytes, a NUL too.
    EXPECT_EQ(Filled("<%s>", {std::string_view("a\0b", 3)}), std::string("<a\0b>", 5));
}

// Without a catalogue for the locale (a test runs under C) every text is
// the one given, and the plural rule is English's.
TEST(Translations, WithoutACatalogueTheTextsAreTheSources)
{
    const char* const text = "No reminder is due today.";
    EXPECT_EQ(Tr(text), text);
    EXPECT_STREQ(TrN("one day", "%d days", 1), "one day");
    // The count only chooses between the two patterns. It is not written into the chosen one,
    // whose %d comes back as it was.
    EXPECT_STREQ(TrN("one day", "%d days", 2), "%d days");
    EXPECT_EQ(CatalogueLanguage(), "");
}

TEST(Text, IntegerText)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Spaces may lead but not follow, and a tab counts as no space. Decimal text must fit a signed
    // 32-bit number, whereas hexadecimal fills the 32 bits as they are: $FFFFFFFF reads as -1, and
    // $100000000, which needs a 33rd bit, is refused rather than cut down.
    const Case cases[] = {
        {"plain", "7", 7},
        {"leading space", " 7", 7},
        {"plus", "+7", 7},
        {"minus", "-1", -1},
        {"hexadecimal", "$0A", 10},
        {"hexadecimal lower case", "$ff", 255},
        {"hexadecimal fills 32 bits", "$FFFFFFFF", -1},
        {"hexadecimal too long", "$100000000", std::nullopt},
        {"hexadecimal empty", "$", std::nullopt},
        {"trailing space", "7 ", std::nullopt},
        {"word", "seven", std::nullopt},
        {"empty", "", std::nullopt},
        {"sign only", "-", std::nullopt},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", INT32_MIN},
        {"too large", "2147483648", std::nullopt},
        {"tab is no blank", "\t7", std::nullopt},
        {"leading zeros", "007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseIntegerText(c.text), c.value);
    }
}

TEST(Text, CutsAt255BytesOnACharactersBoundary)
{
    EXPECT_EQ(CutToLimit(std::string(300, 'a')).size(), 255u);
    // Five bytes are left after 250, so "bcdef" goes in and "gh" is dropped. Appending to a full
    // text then changes nothing.
    std::string text(250, 'a');
    AppendCut(text, "bcdefgh");
    EXPECT_EQ(text, std::string(250, 'a') + "bcdef");
    AppendCut(text, "more");
    EXPECT_EQ(text.size(), 255u);

    // A piece read as UTF-8 ends before the character that would not fit;
    // Windows-1252 bytes are cut anywhere.
    std::string head(252, 'a');
    // The first letter takes two bytes in UTF-8 and the "u" one, so 252 + 2 + 1 fills the 255
    // exactly.
    AppendCut(head, "\u0141ucja");
    EXPECT_EQ(head, std::string(252, 'a') + "\u0141u");
    // A three-byte character after 253 bytes would reach 256, so none of it is added and the text
    // stays two bytes short of the limit.
    std::string before(253, 'a');
    AppendCut(before, "\u65e5\u65e5");
    EXPECT_EQ(before, std::string(253, 'a'));
    // The lone \xe9 bytes are no well-formed UTF-8, so there is no character to keep whole, and
    // two of the three fill the text to 255.
    std::string latin(253, 'a');
    AppendCut(latin, "\xe9\xe9\xe9");
    EXPECT_EQ(latin, std::string(253, 'a') + "\xe9\xe9");
    std::string polish;
    for (int i = 0; i < 128; ++i)
        polish += "\u0141";
    // 128 letters of two bytes make 256. A cut at 255 would split the last one, so 254 bytes stay.
    EXPECT_EQ(CutToLimit(polish), polish.substr(0, 254));
}

// Messages are Windows-1252 bytes where that code page holds them and reads
// them back, else UTF-8; bytes are read as UTF-8 when they are well-formed
// UTF-8 with a multi-byte sequence.
TEST(Text, MessagesKeepEveryName)
{
    const std::string japanese = "\u5c71\u7530\u82b1\u5b50\u306e\u8a95\u751f\u65e5";
    const std::string arabic = "\u0639\u064a\u062f \u0645\u064a\u0644\u0627\u062f \u0633\u0627\u0631\u0629";
    std::string many;
    for (int i = 0; i < 90; ++i)
        many += "\u65e5"; // 270 bytes
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
    };
    // The cut comes before the choice of encoding. 253 letters, a two-byte é and a two-byte Ł make
    // 257 bytes; the Ł is dropped, and what is left fits Windows-1252, where the é is the single
    // byte \xe9. The text "Ã©" does fit that code page, but its bytes C3 A9 would be read back as
    // the UTF-8 for é, so it is stored as UTF-8 instead.
    const Case cases[] = {
        {"ASCII", "Lena's birthday", "Lena's birthday"},
        {"Latin-1 as Windows-1252", "Jos\u00e9 \u20ac", "Jos\xe9 \x80"},
        {"Polish as UTF-8", "Babcia \u0141ucja", "Babcia \u0141ucja"},
        {"Japanese", japanese, japanese},
        {"Arabic", arabic, arabic},
        {"cut before a character that would not fit", many, many.substr(0, 255)},
        {"cut mid-character after 254 bytes", std::string(254, 'a') + "\u0141", std::string(254, 'a')},
        {"cut with only Latin-1 left", std::string(253, 'a') + "\u00e9\u0141", std::string(253, 'a') + "\xe9"},
        {"Windows-1252 bytes that would read as UTF-8", "\u00c3\u00a9", "\xc3\x83\xc2\xa9"},
        {"300 Latin-1 characters", std::string(300, 'm'), std::string(255, 'm')},
        {"a stray byte",
         "a\xff"
         "b",
         "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stored = MessageFromUtf8(c.text);
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(stored.size(), 255u);
        // Reading and writing must agree on the encoding, or a message would change a little more
        // with every load and save. This also holds for the rows that were cut or got a "?".
        EXPECT_EQ(MessageFromUtf8(MessageToUtf8(stored)), stored) << "read and written again, the bytes stay";
    }

    struct Read {
        const char* name;
        std::string stored;
        std::string shown;
    };
    // One bad byte decides for the whole text: C5 81 alone is a well-formed Ł, but the \xe9 after
    // it makes everything Windows-1252. Byte 81 has no character in that code page and becomes the
    // control character U+0081, spelled in the expected text by its UTF-8 bytes C2 81.
    const Read reads[] = {
        {"Windows-1252", "Caf\xe9 \x80", "Caf\u00e9 \u20ac"},
        {"UTF-8", "Babcia \xc5\x81ucja", "Babcia \u0141ucja"},
        {"ill-formed UTF-8 is Windows-1252", "\xc5\x81\xe9", "\u00c5\xc2\x81\u00e9"},
        {"ASCII", "plain", "plain"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MessageToUtf8(r.stored), r.shown);
    }
    // The lone high bytes make this Windows-1252, so \x80 is shown as the euro sign while \x9d,
    // which has no character there, turns into a control character and then "?". The escape byte
    // is replaced too, and the "[31m" after it is left as harmless text.
    EXPECT_EQ(MessageToTerminalText("a\x1b[31m\x9d\x7f\x80"), "a?[31m??\u20ac");
    // Here the whole is well-formed UTF-8, so C2 9B is one control character and gives one "?",
    // not two.
    EXPECT_EQ(MessageToTerminalText("\xc5\x81\x1b\xc2\x9b"), "\u0141??");
}

TEST(Text, Windows1252RoundTripsEveryByte)
{
    // The bytes 81, 8D, 8F, 90 and 9D, which stand for no character in Windows-1252, must survive
    // as well. Were they turned into "?", a stored message holding one would not come back the
    // same.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("\x80\xe9"), "\u20ac\u00e9");
    EXPECT_EQ(Utf8ToWin1252("\u20ac \u00e9 \u4e2d \xff"), "\x80 \xe9 ? ?");
}

// A path printed on a terminal keeps its UTF-8 but no control character and
// no byte that is no UTF-8.
TEST(Text, PathsForATerminal)
{
    struct Case {
        const char* name;
        std::string path;
        std::string shown;
    };
    // Unlike a message, a path is never taken for Windows-1252: \xe9 becomes "?" and not é. C2 9B
    // is one character and gives one "?", while the overlong C0 AF is two bad bytes and gives two.
    // Some literals are split because a hexadecimal escape runs on over all hexadecimal digits
    // that follow: "\x07b" would be a single byte.
    const Case cases[] = {
        {"plain", "/home/ann/dates.evt", "/home/ann/dates.evt"},
        {"UTF-8 kept", "/home/zo\u00eb/\u65e5\u8a18.evt", "/home/zo\u00eb/\u65e5\u8a18.evt"},
        {"escape sequence",
         "/a/\x1b]0;owned\x07"
         "b.evt",
         "/a/?]0;owned?b.evt"},
        {"line end", "/a/b\nc\r.evt", "/a/b?c?.evt"},
        {"C1 control in UTF-8",
         "/a/\xc2\x9b"
         "31m",
         "/a/?31m"},
        {"Latin-1 byte, no UTF-8", "/a/caf\xe9.evt", "/a/caf?.evt"},
        {"overlong slash", "/a\xc0\xaf", "/a??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToTerminalText(c.path), c.shown);
    }
}

// Each byte that does not start a well-formed, shortest-form sequence is one
// "?"; the bytes after it are read afresh.
TEST(Text, Utf8IsDecodedStrictly)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;
    };
    // The number of question marks tells the cases apart. A well-formed character that
    // Windows-1252 lacks gives one for the whole sequence, as F4 8F BF BF does; F4 90 80 80, just
    // past the last code point, gives four. In C3 C3 A9 the first byte fails alone, and reading
    // starts again at the second, which makes é.
    const Case cases[] = {
        {"ASCII and Latin-1", "a\u00e9\u00ff", "a\xe9\xff"},
        {"euro sign, three bytes", "\xe2\x82\xac", "\x80"},
        {"no Windows-1252 form", "\u4e2d\U0001F600", "??"},
        {"largest code point", "\xf4\x8f\xbf\xbf", "?"},
        {"overlong slash", "\xc0\xaf", "??"},
        {"overlong NUL", "\xc0\x80", "??"},
        {"overlong in three bytes", "\xe0\x80\xaf", "???"},
        {"overlong in four bytes", "\xf0\x80\x80\xaf", "????"},
        {"high surrogate", "\xed\xa0\x80", "???"},
        {"low surrogate", "\xed\xbf\xbf", "???"},
        {"last before the surrogates", "\xed\x9f\xbf", "?"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "????"},
        {"lead bytes that never start one", "\xf5\xfe\xff", "???"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"a cut sequence before ASCII", "\xe2\x82z", "??z"},
        {"a cut sequence at the end", "z\xe2\x82", "z??"},
        {"a valid sequence after a bad lead", "\xc3\xc3\xa9", "?\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWin1252(c.utf8), c.bytes);
    }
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
    struct stat info { };
    ::stat(path.c_str(), &info);
    // The mode set between the two saves must survive the second one.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A link is followed: the file it names gets the content, the link stays.
    std::string link = dir.File("link.evt");
    // The link's text is relative, so it has to be resolved against the folder the link is in, not
    // against the current directory of the process.
    ASSERT_EQ(::symlink("dates.evt", link.c_str()), 0);
    ReplaceFile(link, "third");
    EXPECT_EQ(ReadBytes(path), "third");
    struct stat linkInfo { };
    ::lstat(link.c_str(), &linkInfo);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));

    // As the system follows them: 40 links in a row, not 41.
    std::string last = "dates.evt";
    // link1 names dates.evt and every later link names the one before it, so opening link40.evt
    // passes through 40 links and link41.evt through 41.
    for (int n = 1; n <= 41; ++n) {
        const std::string name = "link" + std::to_string(n) + ".evt";
        ASSERT_EQ(::symlink(last.c_str(), dir.File(name).c_str()), 0);
        last = name;
    }
    EXPECT_EQ(FailureOf([&] { ReplaceFile(dir.File("link40.evt"), "fourth"); }), "no failure");
    EXPECT_EQ(ReadBytes(path), "fourth");
    EXPECT_EQ(FailureOf([&] { ReplaceFile(dir.File("link41.evt"), "fifth"); }), "Invalid filename");
    EXPECT_EQ(ReadBytes(path), "fourth");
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
    // Run without root's rights, since root may write a file whatever its mode. Putting a new file
    // in place of the old one takes leave to write the folder, not the file, so the old file's
    // mode has to be respected by the save itself.
    std::string outcome = RunInChild(
        [&] {
            try {
                ReplaceFile(locked, "new");
                return std::string("written");
            } catch (const Failure& failure) {
                return failure.Message();
            }
        },
        {.Unprivileged = true});
    EXPECT_EQ(outcome, "File access denied");
    EXPECT_EQ(ReadBytes(locked), "old");
}

// The scratch file's name does not grow with the target's, so every name the
// file system takes can be saved.
TEST(ReplaceFile, NamesOfAnyLengthTheFileSystemTakes)
{
    for (std::size_t length : {1u, 247u, 248u, 250u, 255u}) {
        SCOPED_TRACE(length);
        TempDir dir;
        const std::string name(length, 'n');
        WriteBytes(dir.File(name), "old");
        EXPECT_EQ(FailureOf([&] { ReplaceFile(dir.File(name), "new"); }), "no failure");
        EXPECT_EQ(ReadBytes(dir.File(name)), "new");
        // The target is the one name left, so the scratch file is gone after the save.
        EXPECT_EQ(NamesIn(dir.Path()), (std::set<std::string> {name}));
    }
    TempDir dir;
    EXPECT_EQ(FailureOf([&] { ReplaceFile(dir.File(std::string(256, 'n')), "new"); }), "Invalid filename");
    EXPECT_TRUE(NamesIn(dir.Path()).empty());
}

// A new file gets 0666 less the umask, and an existing one keeps its bits,
// without the umask of the whole process ever being changed to learn it:
// another thread watches it all through the saves.
TEST(ReplaceFile, NewFilesFollowTheUmaskWhichNoSaveChanges)
{
    TempDir dir;
    // The umask 027 takes the group's write bit and all of the others' bits from 0666, which
    // leaves 0640. The kept file's 0604 has a bit that this umask would remove, so applying the
    // umask to it would show as 0600.
    const mode_t saved = ::umask(027);
    std::atomic<bool> saving {true};
    std::atomic<int> changes {0};
    std::thread watcher([&] {
        while (saving) {
            std::string status = ReadBytes("/proc/self/status");
            std::size_t at = status.find("Umask:");
            // The value follows the six characters of "Umask:" and is octal, hence the base 8. The
            // conversion skips the blank before the digits and stops at the line's end.
            if (at != std::string::npos && std::stoul(status.substr(at + 6), nullptr, 8) != 027)
                ++changes;
        }
    });
    const std::string fresh = dir.File("fresh.evt"), kept = dir.File("kept.evt");
    WriteBytes(kept, "old");
    ::chmod(kept.c_str(), 0604);
    // Each of the 500 rounds adds the modes it saw, so a single round with another mode leaves a
    // second member in the set. The fresh file is unlinked at the start of a round to make its
    // save create it anew.
    std::set<mode_t> freshModes, keptModes;
    struct stat info { };
    for (int i = 0; i < 500; ++i) {
        ::unlink(fresh.c_str());
        ReplaceFile(fresh, "new", false);
        ReplaceFile(kept, "new", false);
        ::stat(fresh.c_str(), &info);
        freshModes.insert(info.st_mode & 07777);
        ::stat(kept.c_str(), &info);
        keptModes.insert(info.st_mode & 07777);
    }
    // The watcher has to end before the old umask is put back, or it could count that as a change
    // made by a save.
    saving = false;
    watcher.join();
    ::umask(saved);
    EXPECT_EQ(changes, 0) << "the umask changed while files were saved";
    EXPECT_EQ(freshModes, (std::set<mode_t> {0640}));
    EXPECT_EQ(keptModes, (std::set<mode_t> {0604}));
}

namespace {

// The person the unprivileged child runs as.
const uid_t Person = 65534;
const gid_t PersonsGroup = 65534;

// What a save must keep, the owner, group and mode, together with what tells how it was done: the
// inode stays the same when the file is written in place and differs when a new file took its
// name.
struct FileState {
    uid_t owner;
    gid_t group;
    mode_t mode;
    ino_t inode;
    std::string bytes;
};

// lstat describes the path itself and does not follow a link there. The mask 07777 drops the file
// type from the mode and keeps the set-id and sticky bits beside the permissions.
FileState StateOf(const std::string& path)
{
    struct stat info { };
    ::lstat(path.c_str(), &info);
    return {info.st_uid, info.st_gid, info.st_mode & 07777, info.st_ino, ReadBytes(path)};
}

// Makes the save in the unprivileged child and gives its outcome as text, because an exception
// cannot pass from one process to another.
std::string SaveAsPerson(const std::string& path, const std::string& bytes)
{
    return RunInChild([&] { return FailureOf([&] { ReplaceFile(path, bytes); }); }, {.Unprivileged = true});
}

} // namespace

// A save keeps the owner, group and mode of the file it replaces. Where the
// new file could not carry them, or the folder takes no new file, the file
// is written in place: the same file, with the new content.
TEST(ReplaceFile, KeepsTheOwnerAndGroupOrWritesInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another person";
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        mode_t folderMode;
        bool asPerson;
        const char* message;
        bool inPlace;
    };
    // Only root may give a file to another owner, so the person's new file could not carry owner
    // 0, nor the group 0 that the person is not in; those rows are written in place. Root can hand
    // over the new file, and the person's own file needs no handing over, so these two are
    // replaced. In the last row the group may only read, so the save is refused.
    const Case cases[] = {
        {"root saves a person's file", Person, PersonsGroup, 0640, 0755, false, "no failure", false},
        {"the person saves another's group-writable file in a shared folder", 0, PersonsGroup, 0664, 0777, true,
         "no failure", true},
        {"the same in a sticky shared folder", 0, PersonsGroup, 0664, 01777, true, "no failure", true},
        {"a writable file in a folder the person may not write", 0, 0, 0666, 0755, true, "no failure", true},
        {"the person's own file, its group one the person is not in", Person, 0, 0644, 0777, true, "no failure", true},
        {"the person's own file", Person, PersonsGroup, 0600, 0777, true, "no failure", false},
        {"a file the person may not write", 0, PersonsGroup, 0644, 0777, true, "File access denied", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string folder = dir.File("shared");
        // mkdir's mode is reduced by the umask and chmod's is not, so the chmod that follows gives
        // the folder exactly the row's bits.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ::chmod(folder.c_str(), c.folderMode);
        const std::string path = folder + "/family.evt";
        WriteBytes(path, "old content");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        ::chmod(path.c_str(), c.mode);
        const FileState before = StateOf(path);

        const std::string message
            = c.asPerson ? SaveAsPerson(path, "new") : FailureOf([&] { ReplaceFile(path, "new"); });
        EXPECT_EQ(message, c.message);
        const FileState after = StateOf(path);
        EXPECT_EQ(after.bytes, message == "no failure" ? "new" : "old content");
        EXPECT_EQ(after.owner, c.owner);
        EXPECT_EQ(after.group, c.group);
        EXPECT_EQ(after.mode, c.mode);
        // After a refused save the inode says nothing about the way of writing, so it is compared
        // for successful saves alone.
        if (message == "no failure") {
            EXPECT_EQ(after.inode == before.inode, c.inPlace) << (c.inPlace ? "replaced" : "written in place");
        }
        EXPECT_EQ(NamesIn(folder), (std::set<std::string> {"family.evt"}));
    }

    // A new file in a folder the person may not write is refused as before.
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    // The person may enter a folder of mode 0755 that root owns but may not create a file in it,
    // and with no old file there is nothing to write in place.
    EXPECT_EQ(SaveAsPerson(dir.File("new.evt"), "new"), "File access denied");
    EXPECT_FALSE(Exists(dir.File("new.evt")));
}

// A link is followed unless another person may have planted it: one that
// neither the saver nor the folder's owner owns, in a folder others may
// write. Such a save fails and writes nothing anywhere.
TEST(ReplaceFile, FollowsNoLinkOfAnotherPersonInAFolderOthersMayWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give links to another person";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        const char* message;
    };
    // The rows vary who may write the folder, who owns it and who owns the link. Root's link is
    // refused in the person's folder of mode 0777 but followed when that folder is 0755, where
    // nobody but its owner and root could have made it. In the sticky folder root's link is
    // followed because root owns the folder, while user 12345 is neither the saver nor the owner.
    const Case cases[] = {
        {"another's link in the person's folder open to all", 0777, Person, 0, "File access denied"},
        {"another's link in the person's folder open to the group", 0770, Person, 0, "File access denied"},
        {"another's link in a sticky folder open to all", 01777, 0, 12345, "File access denied"},
        {"another's link in the person's private folder", 0755, Person, 0, "no failure"},
        {"the person's own link in a folder open to all", 0777, Person, Person, "no failure"},
        {"the folder owner's link in a sticky folder open to all", 01777, 0, 0, "no failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string own = dir.File("own");
        ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
        ASSERT_EQ(::chown(own.c_str(), Person, PersonsGroup), 0);
        // The link's target belongs to the person, in a folder the person owns, so its permissions
        // would allow the write. A refusal can therefore come from the link alone.
        const std::string profile = own + "/.profile";
        WriteBytes(profile, "kept");
        ASSERT_EQ(::chown(profile.c_str(), Person, PersonsGroup), 0);

        const std::string folder = dir.File("settings");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, PersonsGroup), 0);
        ::chmod(folder.c_str(), c.folderMode);
        const std::string link = folder + "/dayspur.dat";
        ASSERT_EQ(::symlink(profile.c_str(), link.c_str()), 0);
        // lchown changes the link itself; chown would follow it and change the owner of the
        // profile.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, PersonsGroup), 0);

        EXPECT_EQ(SaveAsPerson(link, "settings"), c.message);
        EXPECT_EQ(ReadBytes(profile), std::string(c.message) == "no failure" ? "settings" : "kept");
        struct stat info { };
        EXPECT_TRUE(::lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) << "the link stays a link";
        EXPECT_EQ(NamesIn(folder), (std::set<std::string> {"dayspur.dat"}));
    }
}

// A hidden scratch file that a killed save left is removed by the next save
// into its folder, only when it is certainly one: a regular file of the
// saver's, named as the saves name them, older than this save and in no
// running save's use.
TEST(ReplaceFile, RemovesScratchFilesThatKilledSavesLeft)
{
    TempDir dir;
    const std::string target = dir.File("dates.evt");
    WriteBytes(target, "old");
    // A time's fraction of a second, when given, replaces the clock's.
    auto place = [&](const std::string& name, int ageSeconds, long nanoseconds = -1) {
        WriteBytes(dir.File(name), "a second copy of private data");
        timespec times[2] {};
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        // A negative age lies ahead of the clock: -3600 gives a file dated an hour from now.
        times[0].tv_sec -= ageSeconds;
        if (nanoseconds >= 0)
            times[0].tv_nsec = nanoseconds;
        // The first time is that of the last access and the second that of the last change. Both
        // are set alike, and on a link itself rather than on its target.
        times[1] = times[0];
        ::utimensat(AT_FDCWD, dir.File(name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    };
    // The files written in this second are placed early in it, so that the
    // save below begins in the same second.
    for (timespec now {}; ::clock_gettime(CLOCK_REALTIME, &now) == 0 && now.tv_nsec > 500'000'000;)
        ::usleep(10'000);
    // Of all the files placed here, this one alone meets every condition for removal. The three
    // after it are later than the save, and telling this takes the whole time: with the save at
    // 100.4 seconds, a file at 101.0 has the smaller fraction and one at 100.999999999 the same
    // second, yet both are newer.
    place(".dayspur-0123abcd", 3600);
    place(".dayspur-89abcdef", -3600);          // written after this save began
    place(".dayspur-9abcdef0", -1, 0);          // a later second, a smaller fraction
    place(".dayspur-abcdef01", 0, 999'999'999); // later in the same second
    // The names saves use are ".dayspur-" and eight lower-case hexadecimal digits. These four
    // break that in one way each: seven digits, capitals, nine digits and no leading dot.
    place(".dayspur-2222222", 3600);            // not a name of ours
    place(".dayspur-ABCDEF01", 3600);
    place(".dayspur-0123abcde", 3600);
    place("dayspur-44444444", 3600);
    place(".dayspur-55555555", 3600); // in use by a save still running
    // A flock lock belongs to this opening of the file, so it keeps out another opening even
    // within the same process. The descriptor stays open past the save, since closing it would
    // drop the lock and make the file look abandoned.
    const int inUse = ::open(dir.File(".dayspur-55555555").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(inUse, LOCK_EX), 0);
    ::mkdir(dir.File(".dayspur-66666666").c_str(), 0700);
    ::symlink(".dayspur-0123abcd", dir.File(".dayspur-77777777").c_str());
    // The folder and the link with well-formed names are among those kept, as neither is a regular
    // file. The link names the file that is removed and is left dangling, but it is still listed.
    std::set<std::string> kept = NamesIn(dir.Path());
    kept.erase(".dayspur-0123abcd");

    if (::geteuid() == 0) {
        // Another person's file, which is no scratch file of the saver's.
        place(".dayspur-88888888", 3600);
        ASSERT_EQ(::chown(dir.File(".dayspur-88888888").c_str(), Person, PersonsGroup), 0);
        // This file was placed after the names were gathered, so it is added by hand. Its name and
        // age fit; its owner is all that keeps it.
        kept.insert(".dayspur-88888888");
    }

    EXPECT_EQ(FailureOf([&] { ReplaceFile(target, "new"); }), "no failure");
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(NamesIn(dir.Path()), kept);
    ::close(inUse);
}

// A closed standard descriptor is taken before anything else is opened, so
// no file lands on it, and using it still fails as with a closed one.
TEST(StandardDescriptors, AClosedOneIsTakenAndStillFailsToBeUsed)
{
    for (int closed : {0, 1, 2}) {
        SCOPED_TRACE(closed);
        // The descriptor is closed in a child so that the test's own input and output stay open.
        EXPECT_EQ(RunInChild([closed] {
                      ::close(closed);
                      KeepStandardDescriptors();
                      // open gives the lowest free number, so a standard descriptor left closed
                      // would be the one returned here. A number above 2 shows that all three are
                      // occupied.
                      const int opened = ::open("/dev/null", O_RDONLY);
                      char byte = 'x';
                      // Input is tried by reading and the outputs by writing. The system gives
                      // EBADF for a number that is not open, but also for one not opened for that
                      // direction, so an occupied descriptor can fail just as a closed one does.
                      const bool fails = closed == 0 ? ::read(0, &byte, 1) < 0 : ::write(closed, &byte, 1) < 0;
                      return std::string(opened > 2 ? "a later file lands above 2" : "a later file took its place")
                             + (fails && errno == EBADF ? ", using it fails" : ", using it works");
                  }),
                  "a later file lands above 2, using it fails");
    }
}
