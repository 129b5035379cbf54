// The host clock's local time, converted once a minute, against the C
// library's conversion of every single instant, in zones whose offset
// changes: summer time both ways, a half-hour change, offsets with seconds
// (one of them changing in the middle of a local minute), a date line
// crossed backwards, and a zone that counts leap seconds.
#include "host/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for the test and restores the zone that was in use.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneGuard()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    std::optional<std::string> previous_;
};

std::time_t Utc(int year, int month, int day, int hours, int minutes, int seconds)
{
    tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hours;
    parts.tm_min = minutes;
    parts.tm_sec = seconds;
    return ::timegm(&parts);
}

// The reading as the C library gives it for this one instant.
std::string Direct(const timespec& instant)
{
    tm local {};
    ::localtime_r(&instant.tv_sec, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                  static_cast<int>(instant.tv_nsec / 10'000'000));
    return text;
}

std::string Shown(const ClockReading& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", r.Year, r.Month, r.Day, r.Hours, r.Minutes,
                  r.Seconds, r.Hundredths);
    return text;
}

// Converts every instant from first to last (step seconds apart, either way)
// through one conversion and compares each with the C library's.
void ExpectSameAsDirect(const char* zone, std::time_t first, std::time_t last, int step)
{
    TimeZoneGuard guard(zone);
    LocalTimeConversion conversion;
    int differences = 0;
    long count = 0;
    for (std::time_t second = first; step > 0 ? second <= last : second >= last; second += step, ++count) {
        // The nanoseconds wander too, so that the hundredths are checked.
        timespec instant {second, static_cast<long>((count * 37'000'001L) % 1'000'000'000L)};
        std::string expected = Direct(instant);
        std::string got = Shown(conversion.Convert(instant));
        if (got != expected && ++differences <= 5)
            ADD_FAILURE() << "at " << second << ": " << got << " instead of " << expected;
    }
    EXPECT_EQ(differences, 0);
}

} // namespace

TEST(LocalTimeConversionTest, EveryInstantReadsAsTheCLibraryConvertsIt)
{
    struct Case {
        const char* name;
        const char* zone;
        std::time_t first, last;
        int step;
    };
    const std::time_t leapSecond = 1483228826; // 31 December 2016 23:59:60 in right/UTC
    const Case cases[] = {
        {"local midnight, second by second", "Europe/Berlin", Utc(2026, 6, 14, 21, 50, 0), Utc(2026, 6, 14, 22, 10, 0),
         1},
        {"local midnight, going backwards", "Europe/Berlin", Utc(2026, 6, 14, 22, 10, 0), Utc(2026, 6, 14, 21, 50, 0),
         -1},
        {"clocks go forward an hour", "Europe/Berlin", Utc(2026, 3, 29, 0, 50, 0), Utc(2026, 3, 29, 1, 10, 0), 1},
        {"clocks go back an hour", "America/New_York", Utc(2026, 11, 1, 5, 50, 0), Utc(2026, 11, 1, 6, 10, 0), 1},
        {"clocks go back half an hour", "Australia/Lord_Howe", Utc(2026, 4, 4, 14, 50, 0), Utc(2026, 4, 4, 15, 10, 0),
         1},
        {"an offset with seconds ends", "Africa/Monrovia", Utc(1972, 1, 7, 0, 35, 0), Utc(1972, 1, 7, 0, 55, 0), 1},
        {"a change in the middle of a local minute", "Africa/Bissau", Utc(1912, 1, 1, 0, 50, 0),
         Utc(1912, 1, 1, 1, 10, 0), 1},
        {"the same day twice, across the date line", "America/Anchorage", Utc(1867, 10, 19, 0, 20, 0),
         Utc(1867, 10, 19, 0, 40, 0), 1},
        {"a leap second", "right/UTC", leapSecond - 600, leapSecond + 600, 1},
        {"seven-second steps over two days with a change", "Europe/Berlin", Utc(2026, 10, 24, 0, 0, 0),
         Utc(2026, 10, 26, 0, 0, 0), 7},
        {"readings minutes and hours apart", "America/New_York", Utc(2026, 1, 1, 0, 0, 0), Utc(2027, 1, 1, 0, 0, 0),
         3607},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsDirect(c.zone, c.first, c.last, c.step);
    }
}

TEST(LocalTimeConversionTest, ReadingsThatJumpAboutStayRight)
{
    // Jumps forwards and backwards by up to a day, also into the minute just
    // converted, as a clock set by hand or by the network may do.
    TimeZoneGuard guard("Europe/Berlin");
    LocalTimeConversion conversion;
    std::time_t second = Utc(2026, 3, 28, 12, 0, 0);
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        int jump = static_cast<int>((state >> 8) % 4) == 0 ? static_cast<int>((state >> 12) % 172800) - 86400
                                                           : static_cast<int>((state >> 12) % 121) - 60;
        second += jump;
        timespec instant {second, static_cast<long>(state % 1'000'000'000u)};
        ASSERT_EQ(Shown(conversion.Convert(instant)), Direct(instant)) << "at " << second;
    }
}

TEST(HostClockTest, ReadsTheLocalTimeNow)
{
    // Read between two direct readings that fall in the same second, the
    // host clock gives that second's local time.
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec before {}, after {};
        ::clock_gettime(CLOCK_REALTIME, &before);
        ClockReading reading = ReadLocalClock();
        ::clock_gettime(CLOCK_REALTIME, &after);
        if (before.tv_sec != after.tv_sec)
            continue;
        std::string shown = Shown(reading);
        EXPECT_EQ(shown.substr(0, 19), Direct(before).substr(0, 19));
        EXPECT_GE(reading.Hundredths, before.tv_nsec / 10'000'000);
        EXPECT_LE(reading.Hundredths, after.tv_nsec / 10'000'000);
        return;
    }
    FAIL() << "no two clock readings fell in the same second";
}
