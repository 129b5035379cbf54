// Date serials and the proleptic Gregorian calendar: day 1 is 1 January of
// year 1, and the fraction of a serial is the time of day; and the clock read
// as serials. Date text (typed and shown) is in date_text.h.
#pragma once

#include <cstdint>

using TDateTime = double;

struct DateParts {
    std::uint16_t Year = 0, Month = 0, Day = 0;
    bool operator==(const DateParts&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// A date of years 1 to 9999 that exists in the calendar.
bool IsValidDate(int year, int month, int day);

// Fails with "Invalid argument to date encode" unless the date exists in
// years 1 to 9999.
TDateTime DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// (0, 0, 0) for a value that stands for no date: below day 1, not a number,
// or a year beyond 16 bits. A value short of a whole day by less than half a
// millisecond counts as that day.
DateParts DateToParts(TDateTime value);
// Truncation toward zero; -2147483648 outside the 32-bit range or for NaN.
// Defined here so that a reminder run, which takes several whole days for
// every event, need not call out for each.
inline std::int32_t WholeDays(TDateTime value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

TDateTime ClockToday();
TDateTime ClockNow();
