/*
 * Turns typed dates into date values and date parts back into text, under a field order and
 * separator that come from the regional settings or from the caller. Parsing takes numbers and
 * separators off the text from left to right, assigns them to day, month and year by the order,
 * and checks the result before converting it. The overloads without settings share one cached
 * copy, filled from the host on first use unless it was set before.
 */
#include "calendar/date_text.h"

#include "host/clock.h"
#include "host/failure.h"
#include "host/translate.h"

#include <optional>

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

// Holds a reference to the text, so the string must outlive the scanner. The position only moves
// forward, and a call that returns false may still have skipped blanks.
class DateScanner {
public:
    DateScanner(const std::string& text, char separator) : text_(text), separator_(separator) { }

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
        // The limit is tested before each digit, so the value never passes 9999 and cannot
        // overflow. Of "20245" this takes 2024 and leaves the 5, which the caller then rejects.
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
    auto invalid = [&text]() { return Failure(Filled(Tr("'%s' is not a valid date"), {text})); };
    DateScanner scan(text, settings.Separator);
    int n1 = 0, n2 = 0, n3 = 0;
    if (!scan.Number(n1) || !scan.Separator() || !scan.Number(n2))
        throw invalid();
    int year = 0, month = 0, day = 0;
    // A second separator commits the text to a third number, so "3/4/" is invalid rather than a
    // date without a year.
    if (scan.Separator()) {
        if (!scan.Number(n3))
            throw invalid();
        switch (settings.Order) {
        case DateOrder::MonthDayYear:
            month = n1;
            day = n2;
            year = n3;
            break;
        case DateOrder::DayMonthYear:
            day = n1;
            month = n2;
            year = n3;
            break;
        case DateOrder::YearMonthDay:
            year = n1;
            month = n2;
            day = n3;
            break;
        }
        // With the month first, "3/4/24" arrives here as year 24 and becomes 1924, while 100 stays
        // 100.
        if (year <= 99)
            year += 1900;
    } else {
        year = ReadLocalClock().Year;
        if (settings.Order == DateOrder::DayMonthYear) {
            day = n1;
            month = n2;
        } else {
            // Year-first order with its year left out is month then day, so it shares this branch
            // with month-first order.
            month = n1;
            day = n2;
        }
    }
    scan.SkipBlanks();
    // Leftover text makes the whole date invalid. The check comes before the casts below, which
    // would otherwise narrow unchecked numbers.
    if (!scan.AtEnd() || !IsValidDate(year, month, day))
        throw invalid();
    return DateFromParts(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                         static_cast<std::uint16_t>(day));
}

std::string DateFieldText(const DateParts& parts) { return DateFieldText(parts, Regional()); }

std::string DateFieldText(const DateParts& parts, DateSettings settings)
{
    return JoinInDateOrder(settings.Order, std::to_string(parts.Day), std::to_string(parts.Month),
                           std::to_string(parts.Year), std::string(1, settings.Separator));
}
