#include "reminders/anniversary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono;

// Day serials from the C++ calendar: 1 January 1970 is serial 719163.
std::int32_t SerialOf(year_month_day date)
{
    return static_cast<std::int32_t>(sys_days(date).time_since_epoch().count()) + 719163;
}

// What the C++ calendar says of an event's anniversary in a year: its own
// month and day where the year has it, else the last day of its month (only
// 29 February lacks a year's day).
Anniversary Expected(int eventYear, unsigned month, unsigned day, int y)
{
    year_month_day date {year(y), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok())
        date = year_month_day_last(year(y), month_day_last(std::chrono::month(month)));
    return {SerialOf(date), y - eventYear};
}

// Every month and day an event can have, in a leap year.
std::vector<DateParts> EveryEventDay(int eventYear)
{
    std::vector<DateParts> days;
    for (unsigned m = 1; m <= 12; ++m)
        for (unsigned d = 1; d <= 31; ++d)
            if (year_month_day(year(2000), month(m), day(d)).ok())
                days.push_back({static_cast<std::uint16_t>(eventYear), static_cast<std::uint16_t>(m),
                                static_cast<std::uint16_t>(d)});
    return days;
}

} // namespace

TEST(Anniversary, InEveryYearOfTheCalendar)
{
    for (const DateParts& event : EveryEventDay(1992)) {
        for (int y = 1; y <= 9999; ++y) {
            std::optional<Anniversary> found = AnniversaryIn(event, y);
            ASSERT_TRUE(found) << y << "-" << event.Month << "-" << event.Day;
            ASSERT_EQ(*found, Expected(1992, event.Month, event.Day, y)) << y << "-" << event.Month << "-" << event.Day;
        }
    }
}

TEST(Anniversary, NoneWithoutADayOrOutsideTheCalendar)
{
    struct Case {
        const char* name;
        DateParts event;
        int year;
    };
    const Case cases[] = {
        {"a date that stands for no day", {0, 0, 0}, 1997},
        {"year 0", {1990, 3, 10}, 0},
        {"year 10000", {1990, 3, 10}, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AnniversaryIn(c.event, c.year));
    }
    EXPECT_EQ(AnniversaryDays(1, 3652059).Of({0, 0, 0}).Count, 0);
}

TEST(Anniversary, NumbersOfEventsOfAnyYear)
{
    struct Case {
        const char* name;
        DateParts event;
        int year;
        int number;
    };
    const Case cases[] = {
        {"29 February on 28 February of a common year", {1992, 2, 29}, 1997, 5},
        {"dated in the anniversary's year", {1997, 3, 10}, 1997, 0},
        {"dated later", {2000, 3, 10}, 1997, -3},
        {"dated in year 65535", {65535, 3, 10}, 1997, 1997 - 65535},
        {"dated in year 1", {1, 1, 1}, 9999, 9998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AnniversaryIn(c.event, c.year));
        EXPECT_EQ(AnniversaryIn(c.event, c.year)->Number, c.number);
    }
}

// A run of days finds exactly the anniversaries of each year it touches
// that lie within it, for runs that begin on every day of a leap and a
// common year and reach across the turn of the year.
TEST(Anniversary, RunsOfDaysFindWhatEachYearHolds)
{
    const std::vector<DateParts> events = EveryEventDay(1980);
    const std::int32_t from = SerialOf(year(1996) / 1 / 1), to = SerialOf(year(1997) / 12 / 31);
    for (std::int32_t first = from; first <= to; ++first) {
        for (int length : {1, 7, 255, 366}) {
            const std::int32_t last = first + length - 1;
            const AnniversaryDays days(first, last);
            const int firstYear = static_cast<int>(year_month_day(sys_days(std::chrono::days(first - 719163))).year());
            for (const DateParts& event : events) {
                std::vector<Anniversary> expected;
                for (int y = firstYear; y <= firstYear + 1; ++y) {
                    Anniversary a = Expected(1980, event.Month, event.Day, y);
                    if (a.Day >= first && a.Day <= last)
                        expected.push_back(a);
                }
                AnniversaryDays::Found found = days.Of(event);
                ASSERT_EQ(std::vector<Anniversary>(found.At, found.At + found.Count), expected)
                    << "from " << first << " for " << length << " days, event " << event.Month << "-" << event.Day;
            }
        }
    }
}

TEST(Anniversary, RunsAreCut)
{
    struct Case {
        const char* name;
        std::int32_t first, last;
        DateParts event;
        std::vector<Anniversary> expected;
    };
    const Case cases[] = {
        {"before the first day of the calendar", -5, 3, {1, 1, 2}, {{2, 0}}},
        {"beyond the last day", 3652058, 3652070, {1, 12, 31}, {{3652059, 9998}}},
        {"longer than 366 days", 1, 1000, {1, 1, 1}, {{1, 0}, {366, 1}}},
        {"no days", 10, 9, {1, 1, 10}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnniversaryDays::Found found = AnniversaryDays(c.first, c.last).Of(c.event);
        EXPECT_EQ(std::vector<Anniversary>(found.At, found.At + found.Count), c.expected);
    }
}
