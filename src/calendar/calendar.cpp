#include "calendar/calendar.h"

#include "host/clock.h"
#include "host/failure.h"

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Lengths[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
        && day <= DaysInMonth(year, month);
}

namespace {

std::int64_t SerialOf(std::int64_t year, int month, int day)
{
    std::int64_t dayOfYear = day;
    for (int m = 1; m < month; ++m)
        dayOfYear += DaysInMonth(static_cast<int>(year), m);
    std::int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear;
}

} // namespace

TDateTime DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    if (!IsValidDate(year, month, day))
        throw Failure("Invalid argument to date encode");
    return static_cast<TDateTime>(SerialOf(year, month, day));
}

std::int32_t WholeDays(TDateTime value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

DateParts DateToParts(TDateTime value)
{
    // Half a millisecond, in days; long double keeps the sum as exact as a
    // double at least.
    long double shifted = static_cast<long double>(value) + 1.0L / 172800000.0L;
    if (!(shifted >= 1.0L && shifted < 2147483648.0L))
        return {};
    std::int64_t t = static_cast<std::int64_t>(shifted) - 1;
    std::int64_t year = 1 + 400 * (t / 146097);
    t %= 146097;
    std::int64_t q = t / 36524, r = t % 36524;
    if (q == 4) { q = 3; r += 36524; }
    year += 100 * q;
    q = r / 1461; r %= 1461;
    year += 4 * q;
    q = r / 365; r %= 365;
    if (q == 4) { q = 3; r += 365; }
    year += q;
    if (year > 65535)
        return {};
    int month = 1;
    while (r >= DaysInMonth(static_cast<int>(year), month)) {
        r -= DaysInMonth(static_cast<int>(year), month);
        ++month;
    }
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
            static_cast<std::uint16_t>(r + 1)};
}

namespace {

// The reading's date as DateFromParts takes it. A part outside 16 bits is
// refused as it stands rather than wrapped onto some other date.
TDateTime ReadingDate(const ClockReading& now)
{
    auto fits = [](int part) { return part >= 0 && part <= 0xFFFF; };
    if (!fits(now.Year) || !fits(now.Month) || !fits(now.Day))
        throw Failure("Invalid argument to date encode");
    return DateFromParts(static_cast<std::uint16_t>(now.Year), static_cast<std::uint16_t>(now.Month),
                         static_cast<std::uint16_t>(now.Day));
}

} // namespace

TDateTime ClockToday()
{
    return ReadingDate(ReadLocalClock());
}

TDateTime ClockNow()
{
    ClockReading now = ReadLocalClock();
    TDateTime date = ReadingDate(now);
    // Wide enough that no reading, however wrong, overflows.
    long long milliseconds = now.Hundredths * 10LL;
    if (now.Hours < 0 || now.Hours > 23 || now.Minutes < 0 || now.Minutes > 59 || now.Seconds < 0
        || now.Seconds > 59 || milliseconds < 0 || milliseconds > 999)
        throw Failure("Invalid argument to time encode");
    double time = (now.Hours * 3600000.0 + now.Minutes * 60000.0 + now.Seconds * 1000.0 + milliseconds)
        / 86400000.0;
    return date + time;
}
