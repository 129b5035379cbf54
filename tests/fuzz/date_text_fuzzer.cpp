// Date text in the three regional orders with any plain separator. Typed
// text either fails with "'<text>' is not a valid date" or gives a day that
// exists, whose field text reads back to the same day; and every day's field
// text reads back to it.
//
// Input: the order, the separator, four bytes of a day, then the typed text.
#include "calendar/date_text.h"
#include "fuzz_support.h"
#include "host/failure.h"

#include <cstdint>
#include <optional>

namespace {

// A separator as the regional rule allows one: printable ASCII, no digit,
// no space.
char SeparatorOf(std::uint8_t byte)
{
    static const std::string plain = [] {
        std::string chars;
        for (char c = '!'; c <= '~'; ++c)
            if (c < '0' || c > '9')
                chars += c;
        return chars;
    }();
    return plain[byte % plain.size()];
}

std::optional<TDateTime> Parsed(const std::string& text, DateSettings settings)
{
    try {
        return ParseDateText(text, settings);
    } catch (const Failure& failure) {
        FUZZ_CHECK(failure.Message() == "'" + text + "' is not a valid date");
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FixTheClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const DateOrder orders[] = {DateOrder::MonthDayYear, DateOrder::DayMonthYear, DateOrder::YearMonthDay};
    const DateSettings settings {orders[data[0] % 3], SeparatorOf(data[1])};

    const int year = 1 + (data[2] | data[3] << 8) % 9999;
    const int month = 1 + data[4] % 12;
    const int day = 1 + data[5] % DaysInMonth(year, month);
    const DateParts parts {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day)};
    const std::string shown = DateFieldText(parts, settings);
    const std::optional<TDateTime> read = Parsed(shown, settings);
    FUZZ_CHECK(read);
    // Years 1 to 99 are read by the 1900 rule.
    const DateParts expected {static_cast<std::uint16_t>(year < 100 ? year + 1900 : year), parts.Month, parts.Day};
    FUZZ_CHECK(DateToParts(*read) == expected);

    const std::string typed(reinterpret_cast<const char*>(data) + 6, size - 6);
    if (const std::optional<TDateTime> date = Parsed(typed, settings)) {
        const DateParts got = DateToParts(*date);
        FUZZ_CHECK(IsValidDate(got.Year, got.Month, got.Day));
        FUZZ_CHECK(got.Year >= 100);
        const std::optional<TDateTime> again = Parsed(DateFieldText(got, settings), settings);
        FUZZ_CHECK(again && *again == *date);
    }
    return 0;
}
