// When an event's anniversaries fall. This is the one place that decides
// it: the reminder run, the list of what is coming and the catch-up of
// reminders missed while the program did not run all ask here, so they can
// never disagree about a day or a count.
//
// - An event's anniversary in a year falls on the event's month and day in
//   that year. An event of 29 February has its anniversary on 28 February in
//   a year without that day: the same-day, advance and belated reminders and
//   the count all treat it as dated 28 February then.
// - An event whose date stands for no day (DateToParts gives year, month and
//   day 0) has no anniversary at all.
// - An anniversary's number is its year less the event's year: the number in
//   parentheses of every reminder of it, whichever kind. On 28 February 1997
//   an event of 29 February 1992 has its 5th. An event dated in the
//   anniversary's year or later counts 0 or less. An event of the year
//   1604, whose year is not known (YearNotKnown), has no number.
// - Anniversaries fall in the calendar's years, 1 to 9999. Nothing here
//   knows of a turn of the year: a run of days may cross it, and the
//   anniversaries on its days are then those of two years.
//
// Days are day serials as WholeDays gives them: 1 is 1 January of year 1.
#pragma once

#include "calendar/calendar.h"
#include "events/event_table.h"

#include <array>
#include <cstdint>
#include <optional>

struct Anniversary {
    std::int32_t Day = 0;      // the day it falls on
    std::optional<int> Number; // its year less the event's year; none when that is not known
    bool operator==(const Anniversary&) const = default;
};

// The month and day on which an event of that month and day has its
// anniversary in year: the same, but 28 February for 29 February in a year
// without that day.
constexpr DateParts AnniversaryMonthDay(DateParts event, int year)
{
    if (event.Month == 2 && event.Day == 29 && !IsLeapYear(year))
        event.Day = 28;
    return event;
}

// The number of an event's anniversary in year: none for an event whose
// year is not known.
constexpr std::optional<int> NumberIn(DateParts event, int year)
{
    if (event.Year == YearNotKnown)
        return std::nullopt;
    return year - event.Year;
}

// The anniversary of an event of that date (its DateToParts) in year; none
// for a date that stands for no day, or for a year outside 1 to 9999.
std::optional<Anniversary> AnniversaryIn(DateParts event, int year);

// The anniversaries that fall on a run of days, for testing many events
// against the same days: the days are taken apart once, when the run is
// made, and each event is then one look-up by its month and day.
class AnniversaryDays {
public:
    // At most two: a run of 366 days may begin and end on the same day of
    // the year.
    struct Found {
        int Count = 0;
        Anniversary At[2];
    };

    // The days first to last, both included; a run longer than 366 days is
    // cut to its first 366, and days outside the calendar's years are left
    // out. first above last makes a run of no days.
    AnniversaryDays(std::int32_t first, std::int32_t last);

    // The anniversaries on these days of an event of that date (its
    // DateToParts), earliest first.
    Found Of(DateParts event) const
    {
        Found found;
        if (event.Year == 0)
            return found;
        const Slot& slot = slots_[Key(event.Month, event.Day)];
        found.Count = slot.Count;
        for (int i = 0; i < slot.Count; ++i)
            found.At[i] = {slot.Day[i], NumberIn(event, slot.Year[i])};
        return found;
    }

private:
    // DateToParts gives months 1 to 12 and days 1 to 31, or all three 0.
    static constexpr int Key(int month, int day) { return month * 32 + day; }
    void Add(int month, int day, std::int32_t serial, int year);

    struct Slot {
        std::int32_t Day[2];
        std::uint16_t Year[2];
        std::uint8_t Count;
    };
    std::array<Slot, std::size_t {13} * 32> slots_ {};
};
