#include "host/regional.h"

#include <cctype>
#include <langinfo.h>
#include <locale.h>

namespace {

enum class Field { None, Day, Month, Year };

Field LetterField(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd': return Field::Day;
    case 'm': return Field::Month;
    case 'y': return Field::Year;
    default: return Field::None;
    }
}

Field ConversionField(char c)
{
    switch (c) {
    case 'd': case 'e': return Field::Day;
    case 'm': return Field::Month;
    case 'y': case 'Y': case 'C': case 'G': case 'g': return Field::Year;
    default: return Field::None;
    }
}

DateOrder OrderOf(Field first)
{
    switch (first) {
    case Field::Day: return DateOrder::DayMonthYear;
    case Field::Year: return DateOrder::YearMonthDay;
    default: return DateOrder::MonthDayYear;
    }
}

// A strftime picture: conversions name the fields; literal text between them
// holds the separator. %D and %F stand for whole dates.
DateSettings FromStrftimePicture(const std::string& picture)
{
    DateSettings result;
    Field first = Field::None;
    bool afterField = false;
    bool haveSeparator = false;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        if (c != '%') {
            if (afterField && !haveSeparator) {
                result.Separator = c;
                haveSeparator = true;
            }
            continue;
        }
        ++i;
        while (i < picture.size() && (std::string("-_0^#EO").find(picture[i]) != std::string::npos
                                      || std::isdigit(static_cast<unsigned char>(picture[i]))))
            ++i;
        if (i >= picture.size())
            break;
        char conversion = picture[i];
        if (conversion == 'D' || conversion == 'F') {
            if (first == Field::None) {
                first = conversion == 'D' ? Field::Month : Field::Year;
                if (!haveSeparator) {
                    result.Separator = conversion == 'D' ? '/' : '-';
                    haveSeparator = true;
                }
            }
            afterField = true;
            continue;
        }
        Field field = ConversionField(conversion);
        if (field == Field::None)
            continue;
        if (first == Field::None)
            first = field;
        afterField = true;
    }
    result.Order = OrderOf(first);
    if (first == Field::None)
        result.Separator = '/';
    return result;
}

// A letter picture: only its first 15 characters count.
DateSettings FromLetterPicture(const std::string& picture)
{
    DateSettings result;
    std::string head = picture.substr(0, 15);
    Field first = Field::None;
    bool afterField = false;
    for (char c : head) {
        Field field = LetterField(c);
        if (field != Field::None) {
            if (first == Field::None)
                first = field;
            afterField = true;
        } else if (afterField) {
            result.Separator = c;
            break;
        }
    }
    result.Order = OrderOf(first);
    if (first == Field::None)
        result.Separator = '/';
    return result;
}

} // namespace

DateSettings DateSettingsFromPicture(const std::string& picture)
{
    if (picture.find('%') != std::string::npos)
        return FromStrftimePicture(picture);
    return FromLetterPicture(picture);
}

DateSettings ReadHostDateSettings()
{
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return DateSettingsFromPicture("%m/%d/%y");
    std::string picture = ::nl_langinfo_l(D_FMT, locale);
    ::freelocale(locale);
    return DateSettingsFromPicture(picture);
}

char ReadHostDecimalSeparator()
{
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, locale);
    char separator = radix && radix[0] ? radix[0] : '.';
    ::freelocale(locale);
    return separator;
}
