// "dayspur list" through the real binary, its date fixed: every start day of
// a leap and a common year against dates worked out by the C++ calendar,
// and the command's words, failures and exit statuses.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

struct Dated {
    int Year;
    unsigned Month, Day;
};

// 400 events over the months, days and years, with every day of the year's
// edges among them: 1 January, 28 and 29 February, 1 March, 31 December.
// Events of 29 February lie in leap years; some lie after the years tested.
std::vector<Dated> Events()
{
    std::vector<Dated> events;
    // A fixed start value makes each run build the same 400 events, so a failing list can be
    // reproduced. The arithmetic is unsigned and wraps modulo 2 to the power 32, which is well
    // defined.
    std::uint32_t seed = 12345;
    for (int n = 0; n < 400; ++n) {
        seed = seed * 1103515245u + 12345u;
        const unsigned month = 1 + (seed >> 8) % 12;
        // The length of the month is taken from 2000, a leap year, so February can give day 29.
        // The remainder runs from 0 to the length less one, and the leading 1 moves it to 1 up to
        // the last day.
        const unsigned day
            = 1
              + (seed >> 16)
                    % static_cast<unsigned>(static_cast<unsigned>(
                        year_month_day_last(year(2000), month_day_last(std::chrono::month(month))).day()));
        int y = 1900 + static_cast<int>((seed >> 4) % 130);
        if (month == 2 && day == 29)
            y -= y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 0 : y % 4;
        events.push_back({y, month, day});
    }
    const Dated edges[] = {{1992, 2, 29}, {1996, 2, 29},  {1980, 2, 28}, {1980, 3, 1},
                           {1970, 1, 1},  {1970, 12, 31}, {2000, 2, 29}, {1999, 12, 31}};
    // The edges overwrite slots 100 to 107, so the table keeps its 400 entries and these become
    // Guest 101 to Guest 108. In a common year Guests 101, 102, 103 and 107 all fall on 28
    // February, which puts the order of events on one day to the test.
    std::copy(std::begin(edges), std::end(edges), events.begin() + 100);
    return events;
}

std::string DateText(year_month_day date)
{
    // Ten characters and the closing zero fit for years of up to four digits. Padding with zeros
    // matters because the text is compared with the program's output character by character.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// What the list must print from start over 366 days: each event's
// anniversary in the start's year and the next, on the event's own day or,
// for 29 February in a year without it, on the last day of February; by
// date, then in table order.
std::string Expected(const std::vector<Dated>& events, year_month_day start)
{
    struct Line {
        sys_days day;
        int slot;
        std::string text;
    };
    std::vector<Line> lines;
    // Both ends count, so 366 days end 365 days after the start. From 10 March 1997 that is 10
    // March 1998, but from 1 January 1996 it is 31 December 1996, because the leap day takes one
    // place.
    const sys_days first = sys_days(start), last = first + days(365);
    for (int slot = 0; slot < static_cast<int>(events.size()); ++slot) {
        const Dated& e = events[slot];
        // Two years are enough, since even a start on 31 December ends within the following year.
        // An event can pass the range check in both: from 29 February 1996 the range ends on 28
        // February 1997, so Guest 101, of 1992, is listed with 4 and again with 5.
        for (int y : {static_cast<int>(start.year()), static_cast<int>(start.year()) + 1}) {
            year_month_day on {year(y), month(e.Month), day(e.Day)};
            if (!on.ok())
                on = year_month_day(year_month_day_last(year(y), month_day_last(month(e.Month))));
            // The number is a plain difference of years, so it is negative for an event later than
            // the listed year: Guest 107, of 29 February 2000, is expected on 1997-02-28 with
            // (-3).
            if (sys_days(on) >= first && sys_days(on) <= last)
                lines.push_back(
                    {sys_days(on), slot,
                     DateText(on) + " Guest " + std::to_string(slot + 1) + " (" + std::to_string(y - e.Year) + ")\n"});
        }
    }
    // Lines were added slot by slot and the comparison looks at the day alone, so the sort has to
    // be stable to keep table order within a day.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.day < b.day; });
    std::string text;
    for (const Line& line : lines)
        text += line.text;
    return text;
}

class UpcomingListProgram : public ProgramFixture {
protected:
    // Lists 366 days from every day of the year and compares each with the
    // C++ calendar's list.
    void EveryStartDayOf(int y)
    {
        // The same table feeds both the event file and Expected, and slot n is named Guest n + 1
        // in both. Changing the naming or the order in one place breaks the comparison.
        const std::vector<Dated> events = Events();
        std::vector<EventEntry> entries;
        for (int slot = 0; slot < static_cast<int>(events.size()); ++slot)
            entries.push_back({"Guest " + std::to_string(slot + 1),
                               SerialOfDay(events[slot].Year, static_cast<int>(events[slot].Month),
                                           static_cast<int>(events[slot].Day))});
        // The settings and the event file are written once, before the loop; between runs only the
        // date handed to the program changes.
        SettingsLines({"", "3", "3", "T", "T", "T", EventFile("guests.evt", entries)});
        // The loop counts in sys_days, which can be stepped by a day across month ends, and
        // includes 31 December: 366 runs for 1996 and 365 for 1997.
        for (sys_days d = sys_days(year(y) / 1 / 1); d <= sys_days(year(y) / 12 / 31); d += days(1)) {
            const year_month_day start(d);
            ProgramRun run = Start("list --days 366", {.Date = DateText(start) + " 12:00:00"});
            // ASSERT leaves the helper at the first start day that fails, so one fault does not
            // print hundreds of long lists.
            ASSERT_EQ(run.Status, 0) << DateText(start) << "\n" << run;
            ASSERT_EQ(run.Out, Expected(events, start)) << "from " << DateText(start);
            ASSERT_EQ(run.Err, "");
        }
    }
};

} // namespace

// Starts up to 29 February 1996 meet the leap day itself; starts from 29 February on reach 28
// February 1997, the day used instead.
TEST_F(UpcomingListProgram, EveryStartDayOfALeapYear) { EveryStartDayOf(1996); }

// Neither 1997 nor 1998 has a leap day, so each range ends on its start date a year later, and
// events on that date are listed twice.
TEST_F(UpcomingListProgram, EveryStartDayOfACommonYear) { EveryStartDayOf(1997); }

// The command's words and what each run prints, on 10 March 1997.
TEST_F(UpcomingListProgram, WordsFailuresAndStatuses)
{
    // The second event's day was yesterday, so it next comes on 9 March 1998, 364 days ahead:
    // outside the default 30 days but inside 366. It stands between the other two to show that
    // output goes by date.
    const std::string a = EventFile("a.evt", {{"today", SerialOfDay(1990, 3, 10)},
                                              {"in a year", SerialOfDay(1990, 3, 9)},
                                              {"tomorrow", SerialOfDay(1980, 3, 11)}});
    // It shares its day with the first event of a.evt, so the order of the two lines shows the
    // order in which the files are listed.
    const std::string b = EventFile("b.evt", {{"B today", SerialOfDay(1960, 3, 10)}});
    const std::string damaged = dir.File("damaged.evt");
    WriteBytes(damaged, "short");
    const std::string usage = "Usage: dayspur list [--days N]\n";
    const std::string badDays = "dayspur: --days takes a number from 1 to 366.\n" + usage;
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::string words;
        std::vector<std::string> environment;
        int status;
        std::string out, err;
    };
    const std::vector<std::string> listed = {"", "3", "3", "T", "T", "T", a, b};
    // The count includes today: 1 day gives 10 March only, and 2 days reach 11 March. Wrong words
    // give status 2 and no list, while an unreadable file gives status 1 and still lets the other
    // file's events through.
    const Case cases[] = {
        {"30 days by default",
         listed,
         "list",
         {},
         0,
         "1997-03-10 today (7)\n1997-03-10 B today (37)\n1997-03-11 tomorrow (17)\n",
         ""},
        {"1 day", listed, "list --days 1", {}, 0, "1997-03-10 today (7)\n1997-03-10 B today (37)\n", ""},
        {"a count written with the digits 0 and 9",
         listed,
         "list --days 09",
         {},
         0,
         "1997-03-10 today (7)\n1997-03-10 B today (37)\n1997-03-11 tomorrow (17)\n",
         ""},
        {"366 days reach the same day next year",
         listed,
         "list --days 366",
         {},
         0,
         "1997-03-10 today (7)\n1997-03-10 B today (37)\n1997-03-11 tomorrow (17)\n1998-03-09 in a year (8)\n"
         "1998-03-10 today (8)\n1998-03-10 B today (38)\n",
         ""},
        {"a file named twice, and as the current file, is read once",
         {a, "3", "3", "T", "T", "T", b, a, b},
         "list --days 2",
         {},
         0,
         "1997-03-10 B today (37)\n1997-03-10 today (7)\n1997-03-11 tomorrow (17)\n",
         ""},
        {"the current file only when it is listed",
         {a, "3", "3", "T", "T", "T", b},
         "list --days 2",
         {},
         0,
         "1997-03-10 B today (37)\n",
         ""},
        {"an event whose year is not known has no number",
         {"", "3", "3", "T", "T", "T", EventFile("c.evt", {{"Kim", SerialOfDay(1604, 3, 11)}})},
         "list --days 2",
         {},
         0,
         "1997-03-11 Kim\n",
         ""},
        {"a listed file that is missing is left out, as the terminal test leaves it out",
         {"", "3", "3", "T", "T", "T", dir.File("missing.evt"), b},
         "list",
         {},
         0,
         "1997-03-10 B today (37)\n",
         ""},
        {"a file that cannot be read",
         {"", "3", "3", "T", "T", "T", damaged, b},
         "list",
         {},
         1,
         "1997-03-10 B today (37)\n",
         "dayspur: " + damaged + ": Read beyond end of file.\n"},
        {"with a display named, still in the terminal",
         listed,
         "list --days 1",
         {"DISPLAY=:199"},
         0,
         "1997-03-10 today (7)\n1997-03-10 B today (37)\n",
         ""},
        {"0 days", listed, "list --days 0", {}, 2, "", badDays},
        {"367 days", listed, "list --days 367", {}, 2, "", badDays},
        {"not a number", listed, "list --days x", {}, 2, "", badDays},
        {"no number", listed, "list --days", {}, 2, "", badDays},
        {"another word", listed, "list soon", {}, 2, "", "dayspur: list takes no argument \"soon\".\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsLines(c.settings);
        // The settings are written anew for each case and their bytes kept, so that the last check
        // compares the file with its state just before the run.
        const std::string before = ReadBytes(Settings());
        ProgramRun run = Start(c.words, {.Environment = c.environment});
        EXPECT_EQ(run.Status, c.status) << run;
        EXPECT_EQ(run.Out, c.out);
        EXPECT_EQ(run.Err, c.err);
        EXPECT_EQ(ReadBytes(Settings()), before) << "the list writes no settings";
    }
}
