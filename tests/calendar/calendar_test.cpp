#include "calendar/date_text.h"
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

constexpr std::int32_t LastSerial = 3652059; // 31 December 9999
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

const DateSettings MonthDayYearSlash {DateOrder::MonthDayYear, '/'};
const DateSettings DayMonthYearDot {DateOrder::DayMonthYear, '.'};
const DateSettings YearMonthDaySlash {DateOrder::YearMonthDay, '/'};
const DateSettings YearMonthDayDash {DateOrder::YearMonthDay, '-'};

// The independent oracle: serial 1 is 1 January of year 1.
const std::chrono::sys_days DayZero = std::chrono::sys_days(std::chrono::year(1) / 1 / 1) - std::chrono::days(1);

std::chrono::year_month_day OracleDate(std::int32_t serial)
{
    return std::chrono::year_month_day(DayZero + std::chrono::days(serial));
}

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
    struct Case { const char* name; DateParts date; std::int32_t serial; };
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
        EXPECT_EQ(serial, static_cast<double>(c.serial));
        EXPECT_EQ(serial, std::floor(serial)) << "a date alone has no time of day";
        EXPECT_EQ(DateToParts(c.serial), c.date);
    }
}

TEST(DateSerial, EveryDayAgreesWithTheStandardCalendar)
{
    int mismatches = 0;
    for (std::int32_t serial = 1; serial <= LastSerial && mismatches < 5; ++serial) {
        std::chrono::year_month_day oracle = OracleDate(serial);
        DateParts expected = PartsOf(oracle);
        DateParts parts = DateToParts(serial);
        TDateTime back = DateFromParts(expected.Year, expected.Month, expected.Day);
        if (parts != expected || back != serial) {
            ++mismatches;
            ADD_FAILURE() << "serial " << serial << ": oracle " << Show(expected) << ", DateToParts "
                          << Show(parts) << ", DateFromParts of the oracle " << back;
        }
    }
    EXPECT_EQ(PartsOf(OracleDate(LastSerial)), (DateParts {9999, 12, 31}));
}

TEST(DateSerial, ValuesThatStandForNoDateAndTheHalfMillisecondRule)
{
    const DateParts none {};
    struct Case { const char* name; double value; DateParts parts; };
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
    struct Case { const char* name; std::uint16_t year, month, day; };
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
    EXPECT_EQ(DateFromParts(1600, 2, 29), 584082);
    EXPECT_EQ(DateFromParts(2024, 2, 29) + 1, DateFromParts(2024, 3, 1));
}

TEST(DateSerial, WholeDaysTruncatesTowardZero)
{
    struct Case { const char* name; double value; std::int32_t days; };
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
    struct Case { const char* name; int hours, minutes, seconds, hundredths; double milliseconds; };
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
        EXPECT_EQ(DateToParts(now), (DateParts {1995, 12, 25}));
    }
}

TEST(Clock, NowMovesInStepsOfTenMilliseconds)
{
    FixedClock clock(2000, 1, 1, 8, 30, 15, 0);
    TDateTime previous = ClockNow();
    for (int hundredths = 1; hundredths <= 99; ++hundredths) {
        SCOPED_TRACE(hundredths);
        clock.Set(2000, 1, 1, 8, 30, 15, hundredths);
        TDateTime now = ClockNow();
        EXPECT_NEAR((now - previous) * 86400000.0, 10.0, 0.05);
        previous = now;
    }
}

TEST(Clock, ImpossibleReadingsFail)
{
    struct Case { const char* name; ClockReading reading; const char* today; const char* now; };
    const char* dateFailure = "Invalid argument to date encode";
    const char* timeFailure = "Invalid argument to time encode";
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
        EXPECT_EQ(FailureOf([] { ClockToday(); }), c.today);
        EXPECT_EQ(FailureOf([] { ClockNow(); }), c.now);
    }
}

TEST(DateText, ReadsUnderEachRegionalOrder)
{
    // The two-number form takes the clock's year.
    FixedClock clock(2024, 6, 15);
    struct Case { const char* name; DateSettings settings; const char* text; DateParts date; };
    const Case cases[] = {
        {"month-day-year", MonthDayYearSlash, "12/25/1995", {1995, 12, 25}},
        {"blanks around every part", MonthDayYearSlash, " 1 / 5 /95  ", {1995, 1, 5}},
        {"the date field's padded text", MonthDayYearSlash, " 3/ 7/1995", {1995, 3, 7}},
        {"two numbers take the clock's year", MonthDayYearSlash, "12/25", {2024, 12, 25}},
        {"two numbers on a leap day of the clock's year", MonthDayYearSlash, "2/29", {2024, 2, 29}},
        {"year 0 is 1900", MonthDayYearSlash, "12/25/0", {1900, 12, 25}},
        {"two-digit year is in the 1900s", MonthDayYearSlash, "12/25/99", {1999, 12, 25}},
        {"one-digit year is in the 1900s", MonthDayYearSlash, "1/1/1", {1901, 1, 1}},
        {"year 100 stays", MonthDayYearSlash, "12/25/100", {100, 12, 25}},
        {"leading zeros cost nothing", MonthDayYearSlash, "0012/0025/001995", {1995, 12, 25}},
        {"a leading zero before four digits", MonthDayYearSlash, "12/25/01995", {1995, 12, 25}},
        {"last day", MonthDayYearSlash, "12/31/9999", {9999, 12, 31}},
        {"leap day of a year divisible by 400", MonthDayYearSlash, "2/29/2000", {2000, 2, 29}},
        {"day-month-year", DayMonthYearDot, "25.12.1995", {1995, 12, 25}},
        {"day-month-year, two numbers are day first", DayMonthYearDot, "25.12", {2024, 12, 25}},
        {"day-month-year with blanks and a short year", DayMonthYearDot, " 5 . 1 . 95 ", {1995, 1, 5}},
        {"year-month-day", YearMonthDaySlash, "1995/12/25", {1995, 12, 25}},
        {"year-month-day, two numbers are month first", YearMonthDaySlash, "12/25", {2024, 12, 25}},
        {"year-month-day, a short year is in the 1900s", YearMonthDaySlash, "95/12/25", {1995, 12, 25}},
        {"year-month-day with dashes", YearMonthDayDash, "1995-12-25", {1995, 12, 25}},
        {"year-month-day with dashes, two numbers", YearMonthDayDash, "12-25", {2024, 12, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDateTime parsed = 0;
        EXPECT_EQ(FailureOf([&] { parsed = ParseDateText(c.text, c.settings); }), "no failure");
        EXPECT_EQ(parsed, DateFromParts(c.date.Year, c.date.Month, c.date.Day));
    }
}

TEST(DateText, RefusesTextsThatAreNoDateWithTheWholeText)
{
    FixedClock clock(2023, 6, 15);
    struct Case { const char* name; DateSettings settings; std::string text; };
    const Case cases[] = {
        {"the empty date field", MonthDayYearSlash, "  /  /    "},
        {"empty", MonthDayYearSlash, ""},
        {"blanks only", MonthDayYearSlash, "   "},
        {"one number", MonthDayYearSlash, "12"},
        {"nothing after the first separator", MonthDayYearSlash, "12/"},
        {"nothing after the second separator", MonthDayYearSlash, "12/25/"},
        {"a fifth significant digit", MonthDayYearSlash, "12/25/19951"},
        {"a fifth digit after leading zeros", MonthDayYearSlash, "12/25/0019950"},
        {"a run of digits far beyond any year", MonthDayYearSlash, "12/25/" + std::string(30, '9')},
        {"a run of digits in the first number", MonthDayYearSlash, std::string(30, '9') + "/25/1995"},
        {"the wrong separator", MonthDayYearSlash, "12-25-1995"},
        {"blanks are no separator", MonthDayYearSlash, "12 25 1995"},
        {"a letter after two numbers", MonthDayYearSlash, "12/25x"},
        {"a third separator", MonthDayYearSlash, "12/25/1995/"},
        {"two separators in a row", MonthDayYearSlash, "12//25/1995"},
        {"a missing first number", MonthDayYearSlash, "/25/1995"},
        {"a plus sign", MonthDayYearSlash, "+12/25/1995"},
        {"a minus sign", MonthDayYearSlash, "12/-25/1995"},
        {"a leading tab is no blank", MonthDayYearSlash, "\t12/25/1995"},
        {"a trailing tab is no blank", MonthDayYearSlash, "12/25/1995\t"},
        {"29 February of a common year", MonthDayYearSlash, "2/29/1995"},
        {"29 February of the clock's common year", MonthDayYearSlash, "2/29"},
        {"month 13", MonthDayYearSlash, "13/1/1995"},
        {"month 0", MonthDayYearSlash, "0/1/1995"},
        {"day 32", MonthDayYearSlash, "12/32/1995"},
        {"year first under month-day-year", MonthDayYearSlash, "1995/12/25"},
        {"month-day-year text under day-month-year", DayMonthYearDot, "12/25/1995"},
        {"month 25 under day-month-year", DayMonthYearDot, "12.25.1995"},
        {"day-month-year text under year-month-day", YearMonthDaySlash, "25/12/1995"},
        {"slashes under year-month-day with dashes", YearMonthDayDash, "1995/12/25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf([&] { ParseDateText(c.text, c.settings); }), "'" + c.text + "' is not a valid date");
    }
    EXPECT_EQ(FailureOf([] { ParseDateText("  /  /    ", MonthDayYearSlash); }),
              "'  /  /    ' is not a valid date");
}

TEST(DateText, EveryShownDayReadsBack)
{
    // The Events page shows month/day/year in plain decimal numbers. From
    // year 100 on the text reads back as the same day; years below 100 are
    // read as years of the 1900s.
    int mismatches = 0;
    for (std::int32_t serial = 1; serial <= LastSerial && mismatches < 5; ++serial) {
        DateParts parts = DateToParts(serial);
        std::string text = std::to_string(parts.Month) + "/" + std::to_string(parts.Day) + "/"
            + std::to_string(parts.Year);
        TDateTime expected = parts.Year >= 100 ? serial : DateFromParts(static_cast<std::uint16_t>(parts.Year + 1900), parts.Month, parts.Day);
        TDateTime parsed = -1;
        std::string failure = "no failure";
        try {
            parsed = ParseDateText(text, MonthDayYearSlash);
        } catch (const Failure& f) {
            failure = f.Message();
        }
        if (parsed == expected)
            continue;
        ++mismatches;
        ADD_FAILURE() << text << " read back as " << parsed << " (" << failure << "), expected " << expected;
    }
}
