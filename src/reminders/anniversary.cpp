#include "reminders/anniversary.h"

#include <algorithm>

namespace {

// The calendar's first and last days, 1 January of year 1 and 31 December
// 9999.
constexpr std::int32_t FirstDay = 1;
constexpr std::int32_t LastDay = 3652059;

} // namespace

std::optional<Anniversary> AnniversaryIn(DateParts event, int year)
{
    if (event.Year == 0 || year < 1 || year > 9999)
        return std::nullopt;
    const DateParts on = AnniversaryMonthDay(event, year);
    const TDateTime day = DateFromParts(static_cast<std::uint16_t>(year), on.Month, on.Day);
    return Anniversary {WholeDays(day), NumberIn(event, year)};
}

AnniversaryDays::AnniversaryDays(std::int32_t first, std::int32_t last)
{
    first = std::max(first, FirstDay);
    if (last - first > 365)
        last = first + 365;
    last = std::min(last, LastDay);
    if (first > last)
        return;
    // The days are walked in order from the parts of the first, a month's
    // end at a time, rather than each taken apart anew.
    DateParts parts = DateToParts(first);
    for (std::int32_t serial = first; serial <= last; ++serial) {
        // The events whose anniversary falls on this day: those of its own
        // month and day, and in a year without 29 February on its 28th,
        // those of 29 February as well.
        Add(parts.Month, parts.Day, serial, parts.Year);
        if (parts.Month == 2 && parts.Day == 28 && !IsLeapYear(parts.Year))
            Add(2, 29, serial, parts.Year);
        if (parts.Day < DaysInMonth(parts.Year, parts.Month)) {
            ++parts.Day;
        } else if (parts.Month < 12) {
            ++parts.Month;
            parts.Day = 1;
        } else {
            parts = {static_cast<std::uint16_t>(parts.Year + 1), 1, 1};
        }
    }
}

void AnniversaryDays::Add(int month, int day, std::int32_t serial, int year)
{
    Slot& slot = slots_[Key(month, day)];
    slot.Day[slot.Count] = serial;
    slot.Year[slot.Count] = static_cast<std::uint16_t>(year);
    ++slot.Count;
}
