#include "calendar/calendar.h"

#include "host/clock.h"
#include "host/failure.h"
#include "host/translate.h"

namespace {

// Serials are counted in whole years from the start of the calendar, then in
// months from the table; a leap year's extra day comes after February.
constexpr std::int32_t SerialOf(int year, int month, int day)
{
    int dayOfYear = DaysBeforeMonth[month - 1] + day + (month > 2 && IsLeapYear(year) ? 1 : 0);
    int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear;
}

} // namespace

TDateTime DateFromParts(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    if (!IsValidDate(year, month, day))
        throw Failure(Tr("Invalid argument to date encode"));
    return static_cast<TDateTime>(SerialOf(year, month, day));
}

// A value within a thousandth of a day of the next day, or out of range:
// the half millisecond is added in long double, which keeps the sum as exact
// as a double at least. Turning a long double into an integer is slow, so
// this is only the rare case; the header's DateToParts takes every other.
DateParts DateToPartsNearDayEnd(TDateTime value)
{
    long double shifted = static_cast<long double>(value) + 1.0L / 172800000.0L;
    if (!(shifted >= 1.0L && shifted < 2147483648.0L))
        return {};
    const auto serial = static_cast<std::uint32_t>(shifted);
    return serial > LastPartsSerial ? DateParts {} : PartsOfSerial(serial);
}

namespace {

// The reading's date as DateFromParts takes it. A part outside 16 bits is
// refused as it stands rather than wrapped onto some other date.
TDateTime ReadingDate(const ClockReading& now)
{
    auto fits = [](int part) { return part >= 0 && part <= 0xFFFF; };
    if (!fits(now.Year) || !fits(now.Month) || !fits(now.Day))
        throw Failure(Tr("Invalid argument to date encode"));
    return DateFromParts(static_cast<std::uint16_t>(now.Year), static_cast<std::uint16_t>(now.Month),
                         static_cast<std::uint16_t>(now.Day));
}

} // namespace

TDateTime ClockToday() { return ReadingDate(ReadLocalClock()); }

TDateTime ClockNow()
{
    ClockReading now = ReadLocalClock();
    TDateTime date = ReadingDate(now);
    // Wide enough that no reading, however wrong, overflows.
    long long milliseconds = now.Hundredths * 10LL;
    if (now.Hours < 0 || now.Hours > 23 || now.Minutes < 0 || now.Minutes > 59 || now.Seconds < 0 || now.Seconds > 59
        || milliseconds < 0 || milliseconds > 999)
        throw Failure(Tr("Invalid argument to time encode"));
    // The milliseconds of the day are summed exactly as integers, then one
    // division makes them the fraction of the day.
    long long dayMilliseconds = now.Hours * 3600000LL + now.Minutes * 60000LL + now.Seconds * 1000LL + milliseconds;
    double time = static_cast<double>(dayMilliseconds) / 86400000.0;
    return date + time;
}

namespace {

std::string Padded(unsigned number, std::size_t width)
{
    std::string text = std::to_string(number);
    if (text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

std::string IsoDate(DateParts date, std::string_view separator)
{
    std::string text = Padded(date.Year, 4);
    text.append(separator).append(Padded(date.Month, 2)).append(separator).append(Padded(date.Day, 2));
    return text;
}
