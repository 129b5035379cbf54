// Date text under the regional settings: what a person types into the date
// field, and what the field is given to show. The standard calendar is the
// oracle for every day of years 1 to 9999.
#include "calendar/date_text.h"

#include "host/failure.h"
#include "support/test_support.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// The same value follows from the calendar: 9999 years of 365 days are 3649635, and the leap days
// are 2499 - 99 + 24 = 2424, together 3652059.
constexpr std::int32_t LastSerial = 3652059; // 31 December 9999

// The settings differ in pairs on purpose of the cases below: the two with a slash differ only in
// order, the two with the year first only in separator, so a case can show which of the two rules
// refused or read a text.
const DateSettings MonthDayYearSlash {DateOrder::MonthDayYear, '/'};
const DateSettings DayMonthYearDot {DateOrder::DayMonthYear, '.'};
const DateSettings YearMonthDaySlash {DateOrder::YearMonthDay, '/'};
const DateSettings YearMonthDayDash {DateOrder::YearMonthDay, '-'};

// Serial 1 is 1 January of year 1.
const std::chrono::sys_days DayZero = std::chrono::sys_days(std::chrono::year(1) / 1 / 1) - std::chrono::days(1);

// Counts the days from DayZero through sys_days, so the serial comes from the standard calendar
// and not from the code under test. 2 January of year 1 gives 2.
TDateTime SerialOf(const std::chrono::year_month_day& date)
{
    return static_cast<TDateTime>((std::chrono::sys_days(date) - DayZero).count());
}

DateParts PartsOf(const std::chrono::year_month_day& date)
{
    // The chrono types convert only explicitly, the year to int and the month and day to unsigned,
    // so each value takes that step before it is cut to 16 bits. Years up to 9999 fit.
    return {static_cast<std::uint16_t>(static_cast<int>(date.year())),
            static_cast<std::uint16_t>(static_cast<unsigned>(date.month())),
            static_cast<std::uint16_t>(static_cast<unsigned>(date.day()))};
}

} // namespace

// Each text is parsed and compared with the serial DateFromParts gives for the expected parts, so
// a case fails both when the text is refused and when it is read as another day.
TEST(DateText, ReadsUnderEachRegionalOrder)
{
    // The two-number form takes the clock's year.
    FixedClock clock(2024, 6, 15);
    struct Case {
        const char* name;
        DateSettings settings;
        const char* text;
        DateParts date;
    };
    // Zeros in front do not count towards the four digits a year may have: "001995" is 1995. The
    // short years mark the edge of the 1900s rule: 0 becomes 1900 and 99 becomes 1999, while 100
    // stays 100. With two numbers the year is missing and the order of the other two still holds,
    // so "25.12" is day first and "12/25" under year-month-day is month first.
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
        // The lambda stores the result outside itself, because FailureOf hands back only the
        // failure's text. A refused text leaves parsed at 0 and shows its message here.
        EXPECT_EQ(FailureOf([&] { parsed = ParseDateText(c.text, c.settings); }), "no failure");
        EXPECT_EQ(parsed, DateFromParts(c.date.Year, c.date.Month, c.date.Day));
    }
}

TEST(DateText, RefusesTextsThatAreNoDateWithTheWholeText)
{
    // 2023 is a common year, which is what makes "2/29" wrong here. Under the 2024 clock of the
    // test above the same text is a date.
    FixedClock clock(2023, 6, 15);
    struct Case {
        const char* name;
        DateSettings settings;
        // A std::string, since some cases build their text at run time and the expected message is
        // joined from it.
        std::string text;
    };
    // The runs of 30 nines are larger than a 64-bit integer can hold, so they must be refused
    // without the number wrapping round to something plausible. "12/25/0019950" still has five
    // digits once its zeros are dropped. Texts in a wrong order fail by range: "12.25.1995" under
    // day-month-year asks for month 25, and "25/12/1995" under year-month-day asks for day 1995.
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
        // The message must quote the text just as it was given, with its blanks and tabs: three
        // blanks give "'   ' is not a valid date". A text that is accepted fails the comparison.
        EXPECT_EQ(FailureOf([&] { ParseDateText(c.text, c.settings); }), "'" + c.text + "' is not a valid date");
    }
}

TEST(DateText, FieldTextIsTheRegionalOrderInPlainNumbers)
{
    struct Case {
        const char* name;
        DateSettings settings;
        DateParts date;
        const char* text;
    };
    // The writer does not pad, though the reader takes padded text: 7 March 1995 is "3/7/1995".
    // Year 5 is written as "9.1.5", which ParseDateText would read as 1905, so short years do not
    // survive the way back.
    const Case cases[] = {
        {"month-day-year", MonthDayYearSlash, {1995, 12, 25}, "12/25/1995"},
        {"day-month-year", DayMonthYearDot, {1995, 12, 25}, "25.12.1995"},
        {"year-month-day", YearMonthDayDash, {1995, 12, 25}, "1995-12-25"},
        {"no leading zeros", MonthDayYearSlash, {1995, 3, 7}, "3/7/1995"},
        {"no leading zeros, year first", YearMonthDaySlash, {1995, 3, 7}, "1995/3/7"},
        {"a year below 1000 keeps its digits only", DayMonthYearDot, {5, 1, 9}, "9.1.5"},
        {"last day", MonthDayYearSlash, {9999, 12, 31}, "12/31/9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateFieldText(c.date, c.settings), c.text);
    }
}

TEST(DateText, RegionalFormsFollowTheRegionalSettings)
{
    // These settings are what the forms without a settings argument are expected to use in the two
    // checks below.
    FixedRegionalDates dates(DayMonthYearDot);
    EXPECT_EQ(DateFieldText({1995, 3, 7}), "7.3.1995");
    // Both numbers are at most 12, so either order would give a real date. Reading month first
    // would give 3 July in place of 7 March, and the comparison with the explicit month-day-year
    // form catches that.
    EXPECT_EQ(ParseDateText("7.3.1995"), ParseDateText("3/7/1995", MonthDayYearSlash));
}

// Every day written for the field reads back as the same day in each
// regional order. Years 1 to 99 are the exception the reading rule makes:
// a year of 0 to 99 is read as 1900 to 1999, so such a day reads back as the
// same day and month of the year 1900 later. One test for each order, so
// that the three can run side by side.
namespace {

struct RegionalOrder {
    const char* name;
    DateSettings settings;
};

// The name becomes the last part of the test's name, where GoogleTest takes only letters, digits
// and underscores; hence names such as "DayMonthYearWithDot" and not the separator itself.
std::string NameOf(const ::testing::TestParamInfo<RegionalOrder>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RegionalOrder. Without it a parameter would be printed as raw bytes.
void PrintTo(const RegionalOrder& order, std::ostream* out) { *out << order.name; }

} // namespace

class EveryDayInOrder : public ::testing::TestWithParam<RegionalOrder> { };

TEST_P(EveryDayInOrder, WrittenDayReadsBack)
{
    const DateSettings settings = GetParam().settings;
    int mismatches = 0;
    // Stops after five mismatches, so that a broken rule does not print millions of failures.
    for (std::int32_t serial = 1; serial <= LastSerial && mismatches < 5; ++serial) {
        const std::chrono::year_month_day oracle(DayZero + std::chrono::days(serial));
        const std::string text = DateFieldText(PartsOf(oracle), settings);
        // Adding 1900 always gives a real date: it is divisible by 4 and no year from 1 to 99 is a
        // century, so the leap years fall alike. 29 February of year 4 is expected back as 29
        // February 1904.
        const TDateTime expected
            = oracle.year() >= std::chrono::year(100)
                  ? serial
                  : SerialOf((oracle.year() + std::chrono::years(1900)) / oracle.month() / oracle.day());
        std::string failure = "no failure";
        // No expected serial is negative, so a day whose text is refused keeps -1 and is always
        // reported as a mismatch.
        TDateTime parsed = -1;
        // Catching the failure here lets the loop go on to the next day and puts the message into
        // the report.
        try {
            parsed = ParseDateText(text, settings);
        } catch (const Failure& f) {
            failure = f.Message();
        }
        if (parsed == expected)
            continue;
        ++mismatches;
        ADD_FAILURE() << "serial " << serial << " written as '" << text << "' read back as " << parsed << " ("
                      << failure << "), expected " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(DateText, EveryDayInOrder,
                         ::testing::Values(RegionalOrder {"MonthDayYearWithSlash", MonthDayYearSlash},
                                           RegionalOrder {"DayMonthYearWithDot", DayMonthYearDot},
                                           RegionalOrder {"YearMonthDayWithDash", YearMonthDayDash}),
                         NameOf);
