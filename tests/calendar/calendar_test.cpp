/*
 * Checks the conversion between day serials and year, month and day, the cutting of a value to
 * whole days, and the clock built on these. The expected dates come from hand-picked tables and
 * from std::chrono, which serves as a second opinion: OracleDate turns a serial into a calendar
 * date and PartsOf brings it into the form that DateToParts returns. The clock tests first set a
 * reading through FixedClock and then call ClockToday and ClockNow, which take no arguments, so
 * the fixed clock has to exist before they are called. Failures are compared by their message,
 * with "no failure" standing for a call that succeeds.
 */
#include "calendar/calendar.h"
#include "host/failure.h"
#include "support/test_support.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// This is the last day DateFromParts is expected to accept. DateToParts goes further, up to the
// end of year 65535, so the two directions have different limits.
constexpr std::int32_t LastSerial = 3652059; // 31 December 9999
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// The independent oracle: serial 1 is 1 January of year 1.
const std::chrono::sys_days DayZero = std::chrono::sys_days(std::chrono::year(1) / 1 / 1) - std::chrono::days(1);

// Adding the serial to the day before 1 January of year 1 makes serial 1 that very day. The
// conversion to year_month_day does the calendar work, independently of the code under test.
std::chrono::year_month_day OracleDate(std::int32_t serial)
{
    return std::chrono::year_month_day(DayZero + std::chrono::days(serial));
}

// The chrono types convert only explicitly, the year to int and the month and day to unsigned,
// hence the two casts each. The values narrowed here lie within years 1 to 9999 and fit 16 bits.
DateParts PartsOf(const std::chrono::year_month_day& date)
{
    return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
            static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
            static_cast<std::uint16_t>(static_cast<unsigned>(date.day()))};
}

std::string Show(const DateParts& parts)
{
    return std::to_string(parts.Year) + "-" + std::to_string(parts.Month) + "-" + std::to_string(parts.Day);
}

} // namespace

TEST(DateSerial, CheckValuesBothWays)
{
    struct Case {
        const char* name;
        DateParts date;
        std::int32_t serial;
    };
    // These serials do not depend on the oracle and can be counted by hand: three common years are
    // 1095 days, and 29 February is day 60 of year 4, which gives 1155.
    const Case cases[] = {
        {"first day of the calendar", {1, 1, 1}, 1},
        {"last day of year 1", {1, 12, 31}, 365},
        {"first leap day", {4, 2, 29}, 1155},
        {"1 January 1900", {1900, 1, 1}, 693596},
        {"25 December 1995", {1995, 12, 25}, 728652},
        {"1 January 2000", {2000, 1, 1}, 730120},
        {"leap day of a year divisible by 400", {2000, 2, 29}, 730179},
        {"last day of year 9999", {9999, 12, 31}, LastSerial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime serial = DateFromParts(c.date.Year, c.date.Month, c.date.Day);
        // Exact comparison is right here, because a double holds whole numbers of this size
        // without rounding.
        EXPECT_EQ(serial, static_cast<double>(c.serial));
        EXPECT_EQ(serial, std::floor(serial)) << "a date alone has no time of day";
        EXPECT_EQ(DateToParts(c.serial), c.date);
    }
}

TEST(DateSerial, EveryDayAgreesWithTheStandardCalendar)
{
    // The loop covers more than 3.6 million days, so it gives up after five mismatches instead of
    // flooding the log.
    int mismatches = 0;
    for (std::int32_t serial = 1; serial <= LastSerial && mismatches < 5; ++serial) {
        std::chrono::year_month_day oracle = OracleDate(serial);
        DateParts expected = PartsOf(oracle);
        DateParts parts = DateToParts(serial);
        TDateTime back = DateFromParts(expected.Year, expected.Month, expected.Day);
        if (parts != expected || back != serial) {
            ++mismatches;
            ADD_FAILURE() << "serial " << serial << ": oracle " << Show(expected) << ", DateToParts " << Show(parts)
                          << ", DateFromParts of the oracle " << back;
        }
    }
    // Checks the oracle's own end point: if LastSerial or DayZero were off by a day, the loop
    // would cover the wrong range.
    EXPECT_EQ(PartsOf(OracleDate(LastSerial)), (DateParts {9999, 12, 31}));
}

TEST(DateSerial, ValuesThatStandForNoDateAndTheHalfMillisecondRule)
{
    const DateParts none {};
    struct Case {
        const char* name;
        double value;
        DateParts parts;
    };
    // The cases close to midnight pin the rounding: less than half a millisecond short counts as
    // the next day, more stays. 86400000 is the number of milliseconds in a day, and doubles near
    // 730120 lie about 0.01 ms apart, fine enough to tell 0.49 from 0.51.
    const Case cases[] = {
        {"zero", 0, none},
        {"negative zero", -0.0, none},
        {"negative", -5, none},
        {"a time of day before day 1", 0.5, none},
        {"NaN", Nan, none},
        {"positive infinity", Infinity, none},
        {"negative infinity", -Infinity, none},
        {"beyond 32 bits", 1e10, none},
        {"huge", 1e300, none},
        {"lowest double", std::numeric_limits<double>::lowest(), none},
        {"day 1", 1, {1, 1, 1}},
        {"9 microseconds short of day 1 counts as day 1", 0.9999999999, {1, 1, 1}},
        {"9 microseconds short of midnight counts as the next day", 730119.9999999999, {2000, 1, 1}},
        {"0.49 ms short of midnight counts as the next day", 730120 - 0.49 / 86400000, {2000, 1, 1}},
        {"0.51 ms short of midnight stays on its day", 730120 - 0.51 / 86400000, {1999, 12, 31}},
        {"0.9 seconds short of midnight stays on its day", 730120.99999, {2000, 1, 1}},
        {"86 microseconds short of midnight counts as the next day", 730120.999999999, {2000, 1, 2}},
        {"after the last day of 9999 the years go on", LastSerial + 1, {10000, 1, 1}},
        {"last day whose year fits 16 bits", 23936166, {65535, 12, 31}},
        {"1 January 65536 does not fit", 23936167, none},
        {"noon of 1 January 65536", 23936167.5, none},
        {"far beyond 16-bit years", 2147483647, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateToParts(c.value), c.parts) << Show(DateToParts(c.value));
    }
}

TEST(DateSerial, DateFromPartsRefusesDatesThatDoNotExist)
{
    struct Case {
        const char* name;
        std::uint16_t year, month, day;
    };
    // Each case breaks one limit, except the last, which breaks them all. 1900 divides by 4 and by
    // 100 but not by 400, so it has no leap day.
    const Case cases[] = {
        {"29 February of a century year not divisible by 400", 1900, 2, 29},
        {"29 February of a common year", 1995, 2, 29},
        {"31 April", 1995, 4, 31},
        {"month 13", 1995, 13, 1},
        {"month 0", 1995, 0, 1},
        {"day 0", 1995, 1, 0},
        {"day 32", 1995, 1, 32},
        {"year 0", 0, 1, 1},
        {"year 10000", 10000, 1, 1},
        {"largest parts", 65535, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf([&] { DateFromParts(c.year, c.month, c.day); }), "Invalid argument to date encode");
    }
    // 1600 divides by 400 and keeps its leap day. The serial is that of 29 February 2000 less the
    // 146097 days of 400 years: 730179 - 146097 = 584082.
    EXPECT_EQ(DateFromParts(1600, 2, 29), 584082);
    EXPECT_EQ(DateFromParts(2024, 2, 29) + 1, DateFromParts(2024, 3, 1));
}

TEST(DateSerial, WholeDaysTruncatesTowardZero)
{
    struct Case {
        const char* name;
        double value;
        std::int32_t days;
    };
    // Cutting toward zero turns -2.9 into -2, where rounding down would give -3. INT32_MIN is the
    // answer for whatever does not fit, so it cannot be told apart from a genuine -2147483648.
    const Case cases[] = {
        {"a date with a time of day", 730120.75, 730120},
        {"positive fraction", 2.9, 2},
        {"negative fraction", -2.9, -2},
        {"small negative gives zero", -0.5, 0},
        {"largest 32-bit value", 2147483647.0, 2147483647},
        {"smallest 32-bit value", -2147483648.0, INT32_MIN},
        {"just beyond 32 bits", 2147483648.0, INT32_MIN},
        {"far beyond 32 bits", 1e10, INT32_MIN},
        {"far below 32 bits", -1e10, INT32_MIN},
        {"NaN", Nan, INT32_MIN},
        {"positive infinity", Infinity, INT32_MIN},
        {"negative infinity", -Infinity, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WholeDays(c.value), c.days);
    }
}

TEST(Clock, TodayAndNowComeFromOneReading)
{
    const TDateTime christmas = 728652;
    struct Case {
        const char* name;
        int hours, minutes, seconds, hundredths;
        double milliseconds;
    };
    // The milliseconds are counted from midnight: 13:45:30.50 is 49530 seconds and 500 ms, or
    // 49530500.
    const Case cases[] = {
        {"midnight", 0, 0, 0, 0, 0},
        {"noon", 12, 0, 0, 0, 43200000},
        {"six in the evening", 18, 0, 0, 0, 64800000},
        {"one hundredth past midnight", 0, 0, 0, 1, 10},
        {"each part counts", 13, 45, 30, 50, 49530500},
        {"the latest reading of the day", 23, 59, 59, 99, 86399990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(1995, 12, 25, c.hours, c.minutes, c.seconds, c.hundredths);
        EXPECT_EQ(ClockToday(), christmas);
        TDateTime now = ClockNow();
        // A double near 728652 resolves about 0.01 ms.
        EXPECT_NEAR((now - christmas) * 86400000.0, c.milliseconds, 0.05);
        // The latest reading is 10 ms short of midnight, well over the half millisecond that would
        // count as the next day.
        EXPECT_EQ(DateToParts(now), (DateParts {1995, 12, 25}));
    }
}

TEST(Clock, NowMovesInStepsOfTenMilliseconds)
{
    FixedClock clock(2000, 1, 1, 8, 30, 15, 0);
    TDateTime previous = ClockNow();
    for (int hundredths = 1; hundredths <= 99; ++hundredths) {
        SCOPED_TRACE(hundredths);
        // Set changes the reading of the clock already in place. All 99 steps stay within one
        // second, and each is measured against the one before it.
        clock.Set(2000, 1, 1, 8, 30, 15, hundredths);
        TDateTime now = ClockNow();
        EXPECT_NEAR((now - previous) * 86400000.0, 10.0, 0.05);
        previous = now;
    }
}

TEST(Clock, ImpossibleReadingsFail)
{
    struct Case {
        const char* name;
        ClockReading reading;
        const char* today;
        const char* now;
    };
    const char* dateFailure = "Invalid argument to date encode";
    const char* timeFailure = "Invalid argument to time encode";
    // ClockToday looks at the date alone, so an impossible time leaves it working while ClockNow
    // fails. Cut to 16 bits, year 65537 and month -65535 would both become 1 and pass as real
    // dates, so the range has to be checked before narrowing.
    const Case cases[] = {
        {"hour 24", {1995, 12, 25, 24, 0, 0, 0}, "no failure", timeFailure},
        {"minute 60", {1995, 12, 25, 12, 60, 0, 0}, "no failure", timeFailure},
        {"second 60", {1995, 12, 25, 12, 0, 60, 0}, "no failure", timeFailure},
        {"hundredth 100", {1995, 12, 25, 12, 0, 0, 100}, "no failure", timeFailure},
        {"negative hour", {1995, 12, 25, -1, 0, 0, 0}, "no failure", timeFailure},
        {"negative hundredth", {1995, 12, 25, 12, 0, 0, -1}, "no failure", timeFailure},
        {"hundredths beyond any product", {1995, 12, 25, 12, 0, 0, INT32_MAX}, "no failure", timeFailure},
        {"29 February of a common year", {1995, 2, 29, 12, 0, 0, 0}, dateFailure, dateFailure},
        {"the date is checked before the time", {1995, 13, 1, 24, 0, 0, 0}, dateFailure, dateFailure},
        {"a year beyond 16 bits is not wrapped", {65537, 1, 1, 12, 0, 0, 0}, dateFailure, dateFailure},
        {"a negative month is not wrapped", {1995, -65535, 1, 12, 0, 0, 0}, dateFailure, dateFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClockReading& r = c.reading;
        FixedClock clock(r.Year, r.Month, r.Day, r.Hours, r.Minutes, r.Seconds, r.Hundredths);
        // The lambdas capture nothing: the reading reaches both calls through the fixed clock set
        // up just before.
        EXPECT_EQ(FailureOf([] { ClockToday(); }), c.today);
        EXPECT_EQ(FailureOf([] { ClockNow(); }), c.now);
    }
}
