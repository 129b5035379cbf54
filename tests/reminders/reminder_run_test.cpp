/*
 * Runs reminders over small event tables and compares the texts of the boxes, in order, with those
 * expected for a given day. TableOf turns plain entries into a table, AllOn and With make the
 * settings, and Shown passes both to RunReminders and collects what its callback receives. The day
 * is no argument of the run: it comes from the clock, so a test must put a fixed or scripted clock
 * in place before it calls Shown, RunReminders or GetYear. The last test covers GetYear, which
 * counts completed years and so differs from the number in a reminder when the anniversary is
 * still ahead.
 */
#include "reminders/reminder_run.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// One event as a test writes it. The date is a raw TDateTime and not year, month and day, so that
// a case can also hold values that stand for no day, such as NaN or an infinity.
struct Entry {
    std::string message;
    TDateTime date;
};

// Fills the slots in list order starting at slot 1, since n is raised before it is used. Tests of
// the order of boxes rely on this.
EventTable TableOf(const std::vector<Entry>& entries)
{
    EventTable table;
    int n = 0;
    for (const Entry& entry : entries) {
        TEvent& record = table.Record(++n);
        record.SetMessage(entry.message);
        record.SetDate(entry.date);
    }
    // Filling a slot does not make it an event: a run goes by NumEvents, so without this line the
    // table would count as empty. The count is 16 bits wide, which limits how long a list may be.
    table.NumEvents = static_cast<std::int16_t>(n);
    return table;
}

// All three kinds of reminder on, with windows of 3 days unless the case gives others. The windows
// are signed 8-bit numbers, so 127 is the widest a case can ask for, and negative ones are
// possible too.
ReminderSettings AllOn(std::int8_t beforeDays = 3, std::int8_t afterDays = 3)
{
    ReminderSettings settings;
    settings.SameDayOn = settings.BeforeOn = settings.AfterOn = true;
    settings.BeforeDays = beforeDays;
    settings.AfterDays = afterDays;
    return settings;
}

// Starts from AllOn so that the windows stay at 3 days. A box that fails to appear is then due to
// the switch alone and not to a window that is too narrow.
ReminderSettings With(bool sameDay, bool before, bool after)
{
    ReminderSettings settings = AllOn();
    settings.SameDayOn = sameDay;
    settings.BeforeOn = before;
    settings.AfterOn = after;
    return settings;
}

// Returns one string for each call of the callback, in the order of the calls. An empty result
// therefore means that no box was shown. The caller's clock must still be in place here, because
// the run reads it inside this call.
std::vector<std::string> Shown(const EventTable& table, const ReminderSettings& settings)
{
    std::vector<std::string> shown;
    RunReminders(table, settings, [&](const std::string& text) { shown.push_back(text); });
    return shown;
}

// The fraction is the time of day as a part of a whole day, 0.5 being noon. It has to stay below
// 1: 0.999 is still the same date, while 1.0 would be the next day.
TDateTime Day(int year, int month, int day, double fraction = 0.0)
{
    return DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(day))
           + fraction;
}

// A day of any year a date can have, 65535 included: the calendar repeats
// itself every 400 years, which hold 146097 days.
TDateTime FarDay(int year, int month, int day)
{
    // Moves the year into 1 to 400 and adds the skipped cycles back as days. For 65535 that is
    // 65534 / 400 = 163 cycles, so the serial of year 335 plus 163 * 146097 days. Taking 1 off
    // first keeps multiples of 400 in range: 10000 gives 24 cycles and year 400, where 10000 / 400
    // = 25 would leave year 0. Leap years stay in place, as the shift is whole cycles.
    const int cycles = (year - 1) / 400;
    return SerialOfDay(year - 400 * cycles, month, day) + 146097.0 * cycles;
}

// The day and time a case runs at. The time defaults to noon, so a case that gives only a date
// stays well away from both midnights; one more number, as in {1997, 3, 10, 15}, sets the hour.
struct Moment {
    int year, month, day;
    int hours = 12, minutes = 0, seconds = 0, hundredths = 0;
};

// The last hundredth of a second of a day and, below, its first. Cases at both ends show that days
// are counted between dates: from 9 March to 10 March is 1 day at 0:00 as well as at 23:59:59.99,
// with no rounding of the time left.
constexpr Moment LastMoment(int year, int month, int day) { return {year, month, day, 23, 59, 59, 99}; }
constexpr Moment FirstMoment(int year, int month, int day) { return {year, month, day, 0, 0, 0, 0}; }

} // namespace

// One event, "An event happens" of 10 March 1990 unless the case says
// otherwise, tested on a fixed day and time.
TEST(ReminderRun, OneEventOnAFixedDay)
{
    // Dated 1990, so its anniversary in 1997 has the number 7. The leap day below is dated 1992
    // and gives 5 in 1997 and 4 in 1996.
    const TDateTime march10 = Day(1990, 3, 10);
    const TDateTime leapDay = Day(1992, 2, 29);
    struct Case {
        const char* name;
        Moment today;
        ReminderSettings settings;
        TDateTime event;
        const char* expected; // nullptr: no box
    };
    // The number is the year of the anniversary less the year of the event, even while the day is
    // still ahead, and it goes below zero for later events: 1997 - 2000 = -3. A window includes
    // its last day: from 10 March to 15 July is 21 + 30 + 31 + 30 + 15 = 127 days, due with a
    // window of 127, and 16 July is not. A 29 February event counts from 28 February in a common
    // year, so 1 March 1997 is 1 day after it, not the day itself.
    const Case cases[] = {
        {"same day", {1997, 3, 10}, AllOn(), march10, "An event happens (7)"},
        {"three days ahead is the edge of the window",
         {1997, 3, 7},
         AllOn(),
         march10,
         "It is 3 day(s) before An event happens (7)"},
        {"three days ahead with a two-day window", {1997, 3, 7}, AllOn(2), march10, nullptr},
        {"four days ahead", {1997, 3, 6}, AllOn(), march10, nullptr},
        {"three days behind is the edge of the window",
         {1997, 3, 13},
         AllOn(),
         march10,
         "It is 3 day(s) after An event happens (7)"},
        {"four days behind", {1997, 3, 14}, AllOn(), march10, nullptr},
        {"tomorrow, first moment of today", FirstMoment(1997, 3, 9), AllOn(), march10,
         "It is 1 day(s) before An event happens (7)"},
        {"tomorrow, last moment of today", LastMoment(1997, 3, 9), AllOn(), march10,
         "It is 1 day(s) before An event happens (7)"},
        {"yesterday, first moment of today", FirstMoment(1997, 3, 11), AllOn(), march10,
         "It is 1 day(s) after An event happens (7)"},
        {"yesterday, last moment of today", LastMoment(1997, 3, 11), AllOn(), march10,
         "It is 1 day(s) after An event happens (7)"},
        {"same day with same-day reminders off is neither ahead nor behind",
         {1997, 3, 10},
         With(false, true, true),
         march10,
         nullptr},
        {"ahead with advance reminders off", {1997, 3, 8}, With(true, false, true), march10, nullptr},
        {"behind with belated reminders off", {1997, 3, 12}, With(true, true, false), march10, nullptr},
        {"the event's time of day plays no part", FirstMoment(1997, 3, 9), AllOn(), Day(1990, 3, 10, 0.999),
         "It is 1 day(s) before An event happens (7)"},
        {"negative advance window", {1997, 3, 9}, AllOn(-56), march10, nullptr},
        {"negative belated window", {1997, 3, 11}, AllOn(3, -1), march10, nullptr},
        {"widest advance window", {1997, 1, 1}, AllOn(127), march10, "It is 68 day(s) before An event happens (7)"},
        {"widest belated window", {1997, 7, 15}, AllOn(3, 127), march10, "It is 127 day(s) after An event happens (7)"},
        {"one day beyond the widest belated window", {1997, 7, 16}, AllOn(3, 127), march10, nullptr},
        {"event made today counts 0", {1997, 3, 10, 15}, AllOn(), Day(1997, 3, 10, 0.5), "An event happens (0)"},
        {"event made later today counts 0", {1997, 3, 10, 9}, AllOn(), Day(1997, 3, 10, 0.75), "An event happens (0)"},
        {"event later this year, ahead",
         {1997, 3, 8},
         AllOn(),
         Day(1997, 3, 10),
         "It is 2 day(s) before An event happens (0)"},
        {"event in a later year, same day", {1997, 3, 10}, AllOn(), Day(2000, 3, 10), "An event happens (-3)"},
        {"event in a later year, behind",
         {1997, 3, 11},
         AllOn(),
         Day(2000, 3, 10),
         "It is 1 day(s) after An event happens (-3)"},
        {"event in the last year a date can have",
         {1997, 3, 10},
         AllOn(),
         FarDay(65535, 3, 10),
         "An event happens (-63538)"},
        {"29 February on 28 February of a common year", {1997, 2, 28}, AllOn(), leapDay, "An event happens (5)"},
        {"29 February ahead in a common year",
         {1997, 2, 26},
         AllOn(),
         leapDay,
         "It is 2 day(s) before An event happens (5)"},
        {"29 February behind in a common year",
         {1997, 3, 1},
         AllOn(),
         leapDay,
         "It is 1 day(s) after An event happens (5)"},
        {"29 February far from today in a common year", {1997, 3, 10}, AllOn(), leapDay, nullptr},
        {"29 February on 28 February of a leap year is tomorrow",
         {1996, 2, 28},
         AllOn(),
         leapDay,
         "It is 1 day(s) before An event happens (4)"},
        {"29 February on 29 February of a leap year", {1996, 2, 29}, AllOn(), leapDay, "An event happens (4)"},
        {"29 February on 1 March of a leap year",
         {1996, 3, 1},
         AllOn(),
         leapDay,
         "It is 1 day(s) after An event happens (4)"},
        {"a century year that is no leap year", {2100, 2, 28}, AllOn(), Day(2096, 2, 29), "An event happens (4)"},
        {"a century year that is a leap year",
         {2000, 2, 28},
         AllOn(),
         Day(1996, 2, 29),
         "It is 1 day(s) before An event happens (4)"},
        // The year 1604 stands for a year that is not known: no number.
        {"year not known, same day", {1997, 3, 10}, AllOn(), Day(1604, 3, 10), "An event happens"},
        {"year not known, ahead", {1997, 3, 7}, AllOn(), Day(1604, 3, 10), "It is 3 day(s) before An event happens"},
        {"year not known, behind", {1997, 3, 11}, AllOn(), Day(1604, 3, 10), "It is 1 day(s) after An event happens"},
        {"year not known, 29 February in a common year", {1997, 2, 28}, AllOn(), Day(1604, 2, 29), "An event happens"},
        {"year not known, across the turn of the year",
         {1997, 12, 30},
         AllOn(),
         Day(1604, 1, 2),
         "It is 3 day(s) before An event happens"},
        {"1603 and 1605 are years like any other", {1997, 3, 10}, AllOn(), Day(1605, 3, 10), "An event happens (392)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.today.year, c.today.month, c.today.day, c.today.hours, c.today.minutes, c.today.seconds,
                         c.today.hundredths);
        std::vector<std::string> expected;
        // A null pointer leaves the list empty, which stands for no box. The test is needed also
        // because a std::string must not be built from a null pointer.
        if (c.expected)
            expected.push_back(c.expected);
        // Compares the whole list, so a second box for the same event fails the case just as a
        // wrong text does.
        EXPECT_EQ(Shown(TableOf({{"An event happens", c.event}}), c.settings), expected);
    }
}

// The advance window reaches into next year and the belated window back into
// last year; the count is that of the anniversary reminded.
TEST(ReminderRun, WindowsReachAcrossTheTurnOfTheYear)
{
    struct Case {
        const char* name;
        Moment today;
        ReminderSettings settings;
        TDateTime event;
        const char* expected; // nullptr: no box
    };
    // The number follows the year of the anniversary, not that of today: on 30 December 1997 an
    // event of 2 January 1980 is due in 1998, hence 18, and on 2 January 1998 one of 30 December
    // 1980 was due in 1997, hence 17. Even the widest windows span 127 + 1 + 127 = 255 days, and
    // anniversaries lie at least 365 days apart, so an event gives at most one box. The leap day
    // shifts the count as well: 31 December to 29 February is 60 days, to 28 February 59.
    const Case cases[] = {
        {"2 January seen from 30 December",
         {1997, 12, 30},
         AllOn(),
         Day(1980, 1, 2),
         "It is 3 day(s) before An event happens (18)"},
        {"30 December seen from 2 January",
         {1998, 1, 2},
         AllOn(),
         Day(1980, 12, 30),
         "It is 3 day(s) after An event happens (17)"},
        {"1 January from 31 December, window of 1",
         {1997, 12, 31},
         AllOn(1, 1),
         Day(1990, 1, 1),
         "It is 1 day(s) before An event happens (8)"},
        {"31 December from 1 January, window of 1",
         {1998, 1, 1},
         AllOn(1, 1),
         Day(1990, 12, 31),
         "It is 1 day(s) after An event happens (7)"},
        {"2 January from 31 December, window of 1", {1997, 12, 31}, AllOn(1, 1), Day(1990, 1, 2), nullptr},
        {"30 December from 1 January, window of 1", {1998, 1, 1}, AllOn(1, 1), Day(1990, 12, 30), nullptr},
        {"edge of a window of 10 ahead",
         {1997, 12, 25},
         AllOn(10, 10),
         Day(1990, 1, 4),
         "It is 10 day(s) before An event happens (8)"},
        {"one day beyond a window of 10 ahead", {1997, 12, 25}, AllOn(10, 10), Day(1990, 1, 5), nullptr},
        {"edge of a window of 10 behind",
         {1998, 1, 10},
         AllOn(10, 10),
         Day(1990, 12, 31),
         "It is 10 day(s) after An event happens (7)"},
        {"one day beyond a window of 10 behind", {1998, 1, 11}, AllOn(10, 10), Day(1990, 12, 31), nullptr},
        {"31 December of a leap year, window of 1",
         {1996, 12, 31},
         AllOn(1, 1),
         Day(1990, 1, 1),
         "It is 1 day(s) before An event happens (7)"},
        {"window of 10 ahead from a leap year into a common year",
         {1996, 12, 22},
         AllOn(10, 10),
         Day(1990, 1, 1),
         "It is 10 day(s) before An event happens (7)"},
        {"window of 10 ahead from a common year into a leap year",
         {1999, 12, 22},
         AllOn(10, 10),
         Day(1990, 1, 1),
         "It is 10 day(s) before An event happens (10)"},
        {"window of 10 behind from a leap year into a common year",
         {1997, 1, 10},
         AllOn(10, 10),
         Day(1990, 12, 31),
         "It is 10 day(s) after An event happens (6)"},
        {"window of 10 behind from a common year into a leap year",
         {2000, 1, 10},
         AllOn(10, 10),
         Day(1990, 12, 31),
         "It is 10 day(s) after An event happens (9)"},
        {"29 February next year in a leap year",
         {1995, 12, 31},
         AllOn(127, 127),
         Day(1992, 2, 29),
         "It is 60 day(s) before An event happens (4)"},
        {"29 February next year in a common year falls on 28 February",
         {1996, 12, 31},
         AllOn(127, 127),
         Day(1992, 2, 29),
         "It is 59 day(s) before An event happens (5)"},
        {"same day on 1 January, both windows at their widest",
         {1998, 1, 1},
         AllOn(127, 127),
         Day(1990, 1, 1),
         "An event happens (8)"},
        {"widest windows: last year's anniversary only",
         {1998, 1, 1},
         AllOn(127, 127),
         Day(1990, 9, 1),
         "It is 122 day(s) after An event happens (7)"},
        {"widest windows: next year's anniversary only",
         {1997, 10, 1},
         AllOn(127, 127),
         Day(1990, 1, 1),
         "It is 92 day(s) before An event happens (8)"},
        {"an event dated early next year",
         {1997, 12, 30},
         AllOn(),
         Day(1998, 1, 2),
         "It is 3 day(s) before An event happens (0)"},
        {"next year's anniversary with advance reminders off",
         {1997, 12, 30},
         With(true, false, true),
         Day(1980, 1, 2),
         nullptr},
        {"last year's anniversary with belated reminders off",
         {1998, 1, 2},
         With(true, true, false),
         Day(1980, 12, 30),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.today.year, c.today.month, c.today.day, c.today.hours, c.today.minutes, c.today.seconds,
                         c.today.hundredths);
        std::vector<std::string> expected;
        if (c.expected)
            expected.push_back(c.expected);
        EXPECT_EQ(Shown(TableOf({{"An event happens", c.event}}), c.settings), expected);
    }
}

TEST(ReminderRun, SeveralDueEventsShowInTableOrder)
{
    FixedClock clock(1997, 3, 10);
    // The days are deliberately out of order: Ann is 2 days ahead, Bob is today and Dee is 2 days
    // behind. Sorting by date or by kind of reminder would change the result. Cy in June is not
    // due and must not end the run for Dee and Eve.
    EventTable table = TableOf({
        {"Ann", Day(1990, 3, 12)},
        {"Bob", Day(1960, 3, 10)},
        {"Cy", Day(1990, 6, 1)},
        {"Dee", Day(1985, 3, 8)},
        {"Eve", Day(1996, 3, 10)},
    });
    EXPECT_EQ(Shown(table, AllOn()), (std::vector<std::string> {
                                         "It is 2 day(s) before Ann (7)",
                                         "Bob (37)",
                                         "It is 2 day(s) after Dee (12)",
                                         "Eve (1)",
                                     }));
}

TEST(ReminderRun, NoBox)
{
    FixedClock clock(1997, 3, 10);
    // One event for each kind of reminder, all within a window of 3 days. With the switches on
    // each would show, so an empty result can only come from the switches.
    EventTable due = TableOf({
        {"same day", Day(1990, 3, 10)},
        {"ahead", Day(1990, 3, 11)},
        {"behind", Day(1990, 3, 9)},
    });
    EventTable empty;
    // Slot 1 keeps a complete event that is due today, and only the count is set back to 0. A run
    // that looked at what slots contain instead of at NumEvents would show it.
    EventTable beyondNumEvents = TableOf({{"slot beyond the events", Day(1990, 3, 10)}});
    beyondNumEvents.NumEvents = 0;
    struct Case {
        const char* name;
        // A reference, so the tables are not copied into the cases; they are declared before the
        // array and outlive it.
        const EventTable& table;
        ReminderSettings settings;
    };
    const Case cases[] = {
        {"empty table", empty, AllOn()},
        {"all three kinds off", due, With(false, false, false)},
        {"a slot above NumEvents is no event", beyondNumEvents, AllOn()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.table, c.settings), std::vector<std::string> {});
    }
}

// A date that stands for no day has no anniversary; the run goes on with the
// next event instead of failing.
TEST(ReminderRun, EventsWithoutADayAreSkipped)
{
    FixedClock clock(1997, 3, 10);
    // The bad dates come first and the real one last, so its box shows that the run got past all
    // of them. Serial 1 is the first day of the calendar, which puts 0 and -400 before it. 1e12
    // does not fit a 32-bit integer, and 25,600,000 days are about 70,000 years, more than the
    // 65535 a 16-bit year can hold.
    EventTable table = TableOf({
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"zero", 0.0},
        {"before the first day", -400.0},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"beyond 32-bit days", 1e12},
        {"beyond 16-bit years", 25'600'000.0},
        {"real", Day(1990, 3, 10)},
    });
    std::vector<std::string> shown;
    // The windows are at their widest, so a bad date mistaken for a day near today would show up
    // as an extra box. The list is declared outside the macro so that it can be compared
    // afterwards; after an exception it is still empty and the comparison fails too.
    EXPECT_NO_THROW(shown = Shown(table, AllOn(127, 127)));
    EXPECT_EQ(shown, std::vector<std::string> {"real (7)"});
}

// In a common year a 29 February event neither stops the run nor hides the
// events after it.
TEST(ReminderRun, TwentyNinthFebruaryDoesNotStopTheRun)
{
    // The leap day takes the first slot, so a run that stopped at it would lose the box of the
    // event after it.
    EventTable table = TableOf({
        {"leap day", Day(1992, 2, 29)},
        {"today", Day(1980, 3, 10)},
    });
    struct Case {
        const char* name;
        int year;
        std::vector<std::string> expected;
    };
    // On 10 March the leap day's anniversary is 10 days past in both years, counted from 28
    // February 1997 or 29 February 1996. It is outside the 3-day window, so only the second event
    // shows.
    const Case cases[] = {
        {"common year", 1997, {"today (17)"}},
        {"leap year", 1996, {"today (16)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.year, 3, 10);
        std::vector<std::string> shown;
        EXPECT_NO_THROW(shown = Shown(table, AllOn()));
        EXPECT_EQ(shown, c.expected);
    }
    // Here the leap day itself is due: its 1997 anniversary is 28 February, 1 day back. The other
    // event is 9 days ahead and stays out.
    FixedClock clock(1997, 3, 1);
    EXPECT_EQ(Shown(table, AllOn()), (std::vector<std::string> {"It is 1 day(s) after leap day (5)"}));
}

// The clock is read once for a run. Midnight falling inside the run, at any
// point (a box left open, a slow table), leaves every event tested against
// the day the run began with: the old day's reminders, all of them, and none
// of the new day's.
TEST(ReminderRun, MidnightInsideTheRunChangesNothing)
{
    struct Case {
        const char* name;
        ClockReading before, after;
        std::vector<Entry> events;
        std::vector<std::string> expected;
    };
    // Each list would change if the new day were used. In the first case the event of 10 March
    // would turn from 1 day before into the same day, the one 4 days ahead would come within the
    // window, and the one 3 days behind would drop out. In the last case the leap day falls on 28
    // February 1997 and would become 1 day after.
    const Case cases[] = {
        {"a day in March",
         {1997, 3, 9, 23, 59, 59, 99},
         {1997, 3, 10, 0, 0, 0, 0},
         {{"was tomorrow", Day(1990, 3, 10)},
          {"was today", Day(1990, 3, 9)},
          {"was three days ahead", Day(1990, 3, 12)},
          {"was three days behind", Day(1990, 3, 6)},
          {"was four days ahead", Day(1990, 3, 13)}},
         {"It is 1 day(s) before was tomorrow (7)", "was today (7)", "It is 3 day(s) before was three days ahead (7)",
          "It is 3 day(s) after was three days behind (7)"}},
        {"into the new year",
         {1997, 12, 31, 23, 59, 0},
         {1998, 1, 1, 0, 0, 30},
         {{"tomorrow", Day(1990, 1, 1)},
          {"in two days", Day(1980, 1, 2)},
          {"two days ago", Day(1980, 12, 29)},
          {"today", Day(1980, 12, 31)}},
         {"It is 1 day(s) before tomorrow (8)", "It is 2 day(s) before in two days (18)",
          "It is 2 day(s) after two days ago (17)", "today (17)"}},
        {"28 February into 1 March of a common year",
         {1997, 2, 28, 23, 59, 59, 99},
         {1997, 3, 1, 0, 0, 0, 0},
         {{"leap day", Day(1992, 2, 29)}, {"first of March", Day(1992, 3, 1)}},
         {"leap day (5)", "It is 1 day(s) before first of March (5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventTable table = TableOf(c.events);
        // The clock passes midnight after its first reading, and again
        // while each box is open.
        int reads = 0;
        // Only the first reading gives the old day; later ones give the new day, so a second look
        // at the clock would show in the texts. The table is built before this line, which leaves
        // the run as what the counter measures.
        ClockSource previous = SetClockSource([&] { return reads++ == 0 ? c.before : c.after; });
        std::vector<std::string> shown;
        RunReminders(table, AllOn(), [&](const std::string& text) { shown.push_back(text); });
        // The lambda refers to reads and c, which end with this round of the loop, so the earlier
        // source has to be back before then.
        SetClockSource(std::move(previous));
        // Stricter than the comparison of texts: it also fails when a second reading is made but
        // does not affect the boxes.
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(shown, c.expected);
    }
}

TEST(ReminderRun, TextsAreCutAt255Bytes)
{
    // The letters run from a to z and start again, so a text that is shifted or has lost bytes in
    // the middle does not match. A shorter message is always the beginning of a longer one, which
    // lets the cases cut their expected texts from the full one.
    auto messageOf = [](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        return text;
    };
    const std::string full = messageOf(255);
    struct Case {
        const char* name;
        std::size_t length;
        Moment today;
        std::string expected;
    };
    // The limit holds for the finished text, not for the message. The ending \" (7)\" takes 4
    // bytes: with 251 bytes of message the total is exactly 255, with 252 the last byte goes, with
    // 253 the last two, and 255 leave no room for it. The head \"It is 3 day(s) before \" has 22
    // bytes and leaves 233 for the message; the one with \"after\" has 21 and leaves 234.
    const Case cases[] = {
        {"same day, 255 bytes: the message alone", 255, {1997, 3, 10}, full},
        {"same day, 253 bytes: the count is lost", 253, {1997, 3, 10}, messageOf(253) + " ("},
        {"same day, 252 bytes: the closing parenthesis is lost", 252, {1997, 3, 10}, messageOf(252) + " (7"},
        {"same day, 251 bytes: everything fits", 251, {1997, 3, 10}, messageOf(251) + " (7)"},
        {"advance: the head and as much of the message as fits",
         255,
         {1997, 3, 7},
         "It is 3 day(s) before " + full.substr(0, 255 - 22)},
        {"belated: the head and as much of the message as fits",
         255,
         {1997, 3, 13},
         "It is 3 day(s) after " + full.substr(0, 255 - 21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(c.today.year, c.today.month, c.today.day);
        std::vector<std::string> shown = Shown(TableOf({{messageOf(c.length), Day(1990, 3, 10)}}), AllOn());
        // Ends the test here when there is no box, because the lines below read the first element.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.expected);
        EXPECT_LE(shown[0].size(), 255u);
    }
}

TEST(GetYear, CompletedYearsToToday)
{
    struct Case {
        const char* name;
        Moment today;
        TDateTime date;
        int years;
    };
    // The expected count is the difference of the years, less 1 while this year's anniversary is
    // still to come. On 9 March 1997 a date of 10 March 1990 gives 7 - 1 = 6. The same rule takes
    // later dates below zero: 31 December 1997 gives 0 - 1 = -1, but 1 January 2001 gives -4, as 1
    // January has already passed. A 29 February date completes its year on 28 February in a common
    // year (5 in 1997), while on 28 February 1996 it is still one short (4 - 1 = 3).
    const Case cases[] = {
        {"on the anniversary", {1997, 3, 10}, Day(1990, 3, 10), 7},
        {"the day before the anniversary", {1997, 3, 9}, Day(1990, 3, 10), 6},
        {"a month before the anniversary, later day", {1997, 2, 20}, Day(1990, 3, 10), 6},
        {"a month after the anniversary, earlier day", {1997, 4, 1}, Day(1990, 3, 10), 7},
        {"the date's time of day plays no part", FirstMoment(1997, 3, 10), Day(1990, 3, 10, 0.99), 7},
        {"made today", {1997, 3, 10, 8}, Day(1997, 3, 10, 0.9), 0},
        {"later this year", {1997, 3, 10}, Day(1997, 12, 31), -1},
        {"in a later year", {1997, 3, 10}, Day(2001, 1, 1), -4},
        {"29 February on 28 February of a common year", {1997, 2, 28}, Day(1992, 2, 29), 5},
        {"29 February on 27 February of a common year", {1997, 2, 27}, Day(1992, 2, 29), 4},
        {"29 February on 28 February of a leap year", {1996, 2, 28}, Day(1992, 2, 29), 3},
        {"29 February on 29 February of a leap year", {1996, 2, 29}, Day(1992, 2, 29), 4},
        {"first day of the calendar", {1997, 1, 1}, 1.0, 1996},
        {"a year beyond 9999", {1997, 3, 10}, FarDay(10000, 3, 10), -8003},
        {"the last year a date can have", {1997, 3, 10}, FarDay(65535, 3, 10), -63538},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GetYear is given only the date and takes today from the clock, so the clock comes first.
        // The hour matters for the date made today: at 8 o'clock its time of day, 0.9, is still
        // ahead, and the count must be 0, not -1.
        FixedClock clock(c.today.year, c.today.month, c.today.day, c.today.hours);
        EXPECT_EQ(GetYear(c.date), c.years);
    }
}
