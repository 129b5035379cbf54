// Date serials and the proleptic Gregorian calendar: day 1 is 1 January of
// year 1, and the fraction of a serial is the time of day; and the clock read
// as serials. Date text (typed and shown) is in date_text.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TDateTime = double;

struct DateParts {
    std::uint16_t Year = 0, Month = 0, Day = 0;
    bool operator==(const DateParts&) const = default;
};

// The calendar sums are called for every event of a reminder run, several
// times each, so they are here where the compiler can fold them into their
// callers.
constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days in the months of a common year before each month, and through the
// whole year at the end.
inline constexpr int DaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

constexpr int DaysInMonth(int year, int month)
{
    const int days = DaysBeforeMonth[month] - DaysBeforeMonth[month - 1];
    return month == 2 && IsLeapYear(year) ? days + 1 : days;
}

// A date of years 1 to 9999 that exists in the calendar.
constexpr bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Fails with "Invalid argument to date encode" unless the date exists in
// years 1 to 9999.
TDateTime DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day);
// The last day whose year fits 16 bits, 31 December 65535.
constexpr std::uint32_t LastPartsSerial = 23936166;

// The parts of day serial 1 to LastPartsSerial.
constexpr DateParts PartsOfSerial(std::uint32_t serial)
{
    // Days are counted from 1 March of year 0, 306 days before serial 1, in
    // years that begin on 1 March: a leap day is then the last day of its
    // year, and the months from March on have the same lengths every year.
    // Four centuries hold 146097 days, so four times the days (plus three)
    // divided by 146097 is the century and the remainder the day within it;
    // the year within the century and the month within the year are found in
    // the same way, with a multiplication in place of each division (the
    // calendar sums of Neri and Schneider). Nothing is negative, and up to
    // LastPartsSerial nothing overflows 32 bits.
    const std::uint32_t days = serial + 305;
    const std::uint32_t quarterDays = 4 * days + 3;
    const std::uint32_t century = quarterDays / 146097;
    const std::uint32_t dayOfCentury = quarterDays % 146097 / 4;
    const std::uint64_t years = 2939745ULL * (4 * dayOfCentury + 3);
    const auto yearOfCentury = static_cast<std::uint32_t>(years >> 32);
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(years) / 2939745 / 4; // 0 is 1 March
    const std::uint32_t months = 2141 * dayOfYear + 197913;
    const std::uint32_t monthFromMarch = months >> 16; // 3 (March) to 14 (February)
    const std::uint32_t day = (months & 0xFFFF) / 2141 + 1;
    // January and February are the end of the year that began in March.
    const bool nextYear = dayOfYear >= 306;
    const std::uint32_t year = 100 * century + yearOfCentury + (nextYear ? 1 : 0);
    const std::uint32_t month = nextYear ? monthFromMarch - 12 : monthFromMarch;
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)};
}

DateParts DateToPartsNearDayEnd(TDateTime value);

// (0, 0, 0) for a value that stands for no date: below day 1, not a number,
// or a year beyond 16 bits. A value short of a whole day by less than half a
// millisecond counts as that day. Defined here, as the reminder run takes
// every event's date apart: a value further than a thousandth of a day from
// the next day is on its own day, and only the others need the careful sum.
inline DateParts DateToParts(TDateTime value)
{
    if (value >= 1.0 && value < 2147483647.0) {
        const auto whole = static_cast<std::uint32_t>(value);
        if (value - whole < 0.999)
            return whole > LastPartsSerial ? DateParts {} : PartsOfSerial(whole);
    }
    return DateToPartsNearDayEnd(value);
}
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

// "YYYY-MM-DD", the year with four digits or more: how the terminal, the
// exported files and the record of reminders shown write a day. With an
// empty separator "YYYYMMDD", as iCalendar writes a date.
std::string IsoDate(DateParts date, std::string_view separator = "-");
