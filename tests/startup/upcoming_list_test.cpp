#include "commands/list_command.h"
#include "startup/upcoming_list.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TDateTime Day(int year, int month, int day)
{
    return DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(day));
}

struct Listed {
    int Status;
    std::string Out, Err;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& listed)
{
    return out << "status " << listed.Status << "\nout:\n" << listed.Out << "err:\n" << listed.Err;
}

// Every list is made on 10 March 1997.
class UpcomingListTest : public ::testing::Test {
protected:
    FixedClock clock {1997, 3, 10};
    TempDir dir;
    std::string settingsPath = dir.File("dayspur.dat");

    void Settings(const std::string& current, const std::vector<std::string>& files)
    {
        std::string text = current + "\r\n3\r\n3\r\nT\r\nT\r\nT\r\n";
        for (const std::string& file : files)
            text += file + "\r\n";
        WriteBytes(settingsPath, text);
    }

    Listed List(const std::vector<std::string>& words = {})
    {
        StringOut out, err;
        int status = RunUpcomingList(words, settingsPath, out, err);
        return {status, out.str(), err.str()};
    }
};

} // namespace

// By date, then by the file's place in the list, then by table order; each
// anniversary with its number, 29 February on 28 February in a common year.
TEST_F(UpcomingListTest, OrderAndNumbers)
{
    const std::string a = dir.File("a.evt"), b = dir.File("b.evt"), current = dir.File("current.evt");
    MakeEventFile(a, {{"A late", Day(1990, 3, 20)}, {"A today", Day(1990, 3, 10)}, {"A tomorrow", Day(1980, 3, 11)}});
    MakeEventFile(b, {{"B today", Day(1960, 3, 10)}, {"B beyond", Day(1990, 4, 9)}, {"B last", Day(1990, 4, 8)}});
    MakeEventFile(current, {{"C tomorrow", Day(1996, 3, 11)}, {"C later this year", Day(2001, 3, 12)}});
    Settings(current, {a, b, current});
    EXPECT_EQ(List(), (Listed {0,
                               "1997-03-10 A today (7)\n"
                               "1997-03-10 B today (37)\n"
                               "1997-03-11 A tomorrow (17)\n"
                               "1997-03-11 C tomorrow (1)\n"
                               "1997-03-12 C later this year (-4)\n"
                               "1997-03-20 A late (7)\n"
                               "1997-04-08 B last (7)\n",
                               ""}));
    EXPECT_EQ(List({"--days", "1"}).Out, "1997-03-10 A today (7)\n1997-03-10 B today (37)\n");
    // 30 days, the default, end on 8 April.
    EXPECT_NE(List({"--days", "31"}).Out.find("1997-04-08 B last (7)\n1997-04-09 B beyond (7)\n"), std::string::npos);
}

// A year of days from 1 March 1999 takes the turn of the year and 29
// February 2000; 366 days from 1 January 1997 end on 1 January 1998, which
// is then listed twice.
TEST_F(UpcomingListTest, AcrossTheTurnOfTheYear)
{
    const std::string a = dir.File("a.evt");
    MakeEventFile(a, {{"leap day", Day(1992, 2, 29)}, {"new year", Day(1990, 1, 1)}});
    Settings("", {a});
    clock.Set(1999, 3, 1);
    EXPECT_EQ(List({"--days", "366"}).Out, "2000-01-01 new year (10)\n2000-02-29 leap day (8)\n");
    clock.Set(1997, 1, 1);
    EXPECT_EQ(List({"--days", "366"}).Out,
              "1997-01-01 new year (7)\n1997-02-28 leap day (5)\n1998-01-01 new year (8)\n");
}

// A file named twice, by the same name or another that leads to it, is read
// once, at its first place; the current event file listed too is read at
// its place in the list.
TEST_F(UpcomingListTest, AFileNamedTwiceIsReadOnce)
{
    const std::string a = dir.File("a.evt"), b = dir.File("b.evt");
    MakeEventFile(a, {{"A", Day(1990, 3, 10)}});
    MakeEventFile(b, {{"B", Day(1990, 3, 10)}});
    ASSERT_EQ(::symlink(a.c_str(), dir.File("link.evt").c_str()), 0);
    struct Case {
        const char* name;
        std::string current;
        std::vector<std::string> files;
        std::string expected;
    };
    const Case cases[] = {
        {"listed twice", "", {a, b, a}, "1997-03-10 A (7)\n1997-03-10 B (7)\n"},
        {"by another name",
         "",
         {a, dir.Path() + "/./a.evt", dir.File("link.evt"), b},
         "1997-03-10 A (7)\n1997-03-10 B (7)\n"},
        {"the current file listed", a, {b, a}, "1997-03-10 B (7)\n1997-03-10 A (7)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.current, c.files);
        EXPECT_EQ(List(), (Listed {0, c.expected, ""}));
    }
}

// A file that cannot be read is reported as the terminal test reports it,
// the others are listed, and the status is 1. A listed file that does not
// exist is left out of the list when the settings are read, as for the
// terminal test: nothing is reported. No settings file lists nothing.
TEST_F(UpcomingListTest, FailuresAndMissingFiles)
{
    const std::string a = dir.File("a.evt"), damaged = dir.File("damaged.evt"), gone = dir.File("gone.evt");
    MakeEventFile(a, {{"A", Day(1990, 3, 10)}});
    WriteBytes(damaged, std::string(100, 'x'));
    Settings(gone, {damaged, gone, a});
    EXPECT_EQ(List(), (Listed {1, "1997-03-10 A (7)\n", "dayspur: " + damaged + ": Read beyond end of file.\n"}));
    Settings("", {gone, a});
    EXPECT_EQ(List(), (Listed {0, "1997-03-10 A (7)\n", ""}));
    ::unlink(settingsPath.c_str());
    EXPECT_EQ(List(), (Listed {0, "", ""}));
}

TEST_F(UpcomingListTest, Misuse)
{
    const std::string usage = "Usage: dayspur list [--days N]\n";
    const std::string bad = "dayspur: --days takes a number from 1 to 366.\n" + usage;
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::string err;
    };
    const Case cases[] = {
        {"0 days", {"--days", "0"}, bad},
        {"367 days", {"--days", "367"}, bad},
        {"not a number", {"--days", "x"}, bad},
        {"a sign", {"--days", "+5"}, bad},
        {"no number", {"--days"}, bad},
        {"a word more", {"--days", "5", "more"}, "dayspur: list takes no argument \"more\".\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(List(c.words), (Listed {2, "", c.err}));
    }
}

// The table in memory stands for the current event file, at its place.
TEST_F(UpcomingListTest, ATableInMemoryStandsForItsFile)
{
    const std::string a = dir.File("a.evt"), current = dir.File("current.evt");
    MakeEventFile(a, {{"A", Day(1990, 3, 12)}});
    MakeEventFile(current, {{"on disk", Day(1990, 3, 11)}});
    EventTable table;
    table.Record(1).SetMessage("in memory");
    table[1].SetDate(Day(1990, 3, 11));
    table.NumEvents = 1;
    ::Settings settings;
    settings.FilesToTest = {current, a};
    settings.EventFileName = current;
    const std::vector<UpcomingSource> sources = UpcomingSources(settings, &table);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].Table, &table);
    const UpcomingList list = ListUpcoming(sources, WholeDays(Day(1997, 3, 10)), 30);
    ASSERT_EQ(list.Lines.size(), 2u);
    EXPECT_EQ(list.Lines[0].Message, "in memory");
    EXPECT_EQ(list.Lines[0].Source, 0);
    EXPECT_EQ(list.Lines[0].Slot, 1);
    EXPECT_EQ(list.Lines[1].Message, "A");
    EXPECT_TRUE(CurrentFileListed(settings));
    // A current file that is not listed, or a list never saved, is never
    // reminded, so it is not among the sources.
    for (const std::string& name : {dir.File("other.evt"), std::string()}) {
        SCOPED_TRACE(name);
        settings.EventFileName = name;
        const std::vector<UpcomingSource> unlisted = UpcomingSources(settings, &table);
        ASSERT_EQ(unlisted.size(), 2u);
        EXPECT_EQ(unlisted[0].Table, nullptr);
        EXPECT_EQ(unlisted[1].Table, nullptr);
        EXPECT_FALSE(CurrentFileListed(settings));
    }
    // The current file named another way is still the listed file.
    settings.EventFileName = dir.Path() + "/./current.evt";
    EXPECT_TRUE(CurrentFileListed(settings));
    EXPECT_EQ(UpcomingSources(settings, &table)[0].Table, &table);

    // Two listed files that are not there are two, each to be reported.
    settings.FilesToTest = {dir.File("gone.evt"), dir.File("lost.evt")};
    settings.EventFileName = dir.File("gone.evt");
    const std::vector<UpcomingSource> missing = UpcomingSources(settings, &table);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].Table, &table);
    EXPECT_EQ(missing[1].Path, dir.File("lost.evt"));
    EXPECT_EQ(missing[1].Table, nullptr);
}

// Messages are shown as the terminal test shows its lines: Windows-1252 or
// UTF-8 by the reading rule, control characters as "?".
TEST_F(UpcomingListTest, MessagesAsTerminalLinesShowThem)
{
    const std::string a = dir.File("a.evt");
    MakeEventFile(a, {{"Caf\xe9 \x1b[2J", Day(1990, 3, 10)}, {"\xc5\x81ucja", Day(1990, 3, 10)}});
    Settings("", {a});
    EXPECT_EQ(List(), (Listed {0, "1997-03-10 Caf\u00e9 ?[2J (7)\n1997-03-10 \u0141ucja (7)\n", ""}));
}
