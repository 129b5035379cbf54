#include "calendar/calendar.h"

#include "host/clock.h"
#include "host/failure.h"

#include <cmath>
#include <optional>

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Lengths[month - 1];
}

namespace {

bool ValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
        && day <= DaysInMonth(year, month);
}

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
    if (!ValidDate(year, month, day))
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

namespace {

std::optional<DateSettings>& RegionalOverride()
{
    static std::optional<DateSettings> settings;
    return settings;
}

const DateSettings& Regional()
{
    if (!RegionalOverride())
        RegionalOverride() = ReadHostDateSettings();
    return *RegionalOverride();
}

class DateScanner {
public:
    DateScanner(const std::string& text, char separator) : text_(text), separator_(separator) {}

    void SkipBlanks()
    {
        while (p_ < text_.size() && text_[p_] == ' ')
            ++p_;
    }

    bool Number(int& value)
    {
        SkipBlanks();
        value = 0;
        std::size_t start = p_;
        while (p_ < text_.size() && text_[p_] >= '0' && text_[p_] <= '9' && value < 1000) {
            value = value * 10 + (text_[p_] - '0');
            ++p_;
        }
        return p_ > start;
    }

    bool Separator()
    {
        SkipBlanks();
        if (p_ < text_.size() && text_[p_] == separator_) {
            ++p_;
            return true;
        }
        return false;
    }

    bool AtEnd() const { return p_ >= text_.size(); }

private:
    const std::string& text_;
    char separator_;
    std::size_t p_ = 0;
};

} // namespace

DateOrder RegionalDateOrder() { return Regional().Order; }
char RegionalDateSeparator() { return Regional().Separator; }
void SetRegionalDateSettings(DateSettings settings) { RegionalOverride() = settings; }

TDateTime ParseDateText(const std::string& text) { return ParseDateText(text, Regional()); }

TDateTime ParseDateText(const std::string& text, DateSettings settings)
{
    auto invalid = [&text]() { return Failure("'" + text + "' is not a valid date"); };
    DateScanner scan(text, settings.Separator);
    int n1 = 0, n2 = 0, n3 = 0;
    if (!scan.Number(n1) || !scan.Separator() || !scan.Number(n2))
        throw invalid();
    int year = 0, month = 0, day = 0;
    if (scan.Separator()) {
        if (!scan.Number(n3))
            throw invalid();
        switch (settings.Order) {
        case DateOrder::MonthDayYear: month = n1; day = n2; year = n3; break;
        case DateOrder::DayMonthYear: day = n1; month = n2; year = n3; break;
        case DateOrder::YearMonthDay: year = n1; month = n2; day = n3; break;
        }
        if (year <= 99)
            year += 1900;
    } else {
        year = ReadLocalClock().Year;
        if (settings.Order == DateOrder::DayMonthYear) {
            day = n1; month = n2;
        } else {
            month = n1; day = n2;
        }
    }
    scan.SkipBlanks();
    if (!scan.AtEnd() || !ValidDate(year, month, day))
        throw invalid();
    return static_cast<TDateTime>(SerialOf(year, month, day));
}
