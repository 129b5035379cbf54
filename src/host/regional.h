// The host's regional date settings: the order of day, month and year and the
// date separator, taken from the LC_TIME locale's date picture.
#pragma once

#include <string>

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// The three parts of a date joined in the order given, between each two;
// for the date field's text and for the words that describe its picture.
template <typename Text>
Text JoinInDateOrder(DateOrder order, const Text& day, const Text& month, const Text& year, const Text& between)
{
    switch (order) {
    case DateOrder::DayMonthYear:
        return day + between + month + between + year;
    case DateOrder::YearMonthDay:
        return year + between + month + between + day;
    default:
        return month + between + day + between + year;
    }
}

struct DateSettings {
    DateOrder Order = DateOrder::MonthDayYear;
    char Separator = '/';
};

// The rule from a date picture, either a strftime picture ("%d.%m.%Y") or a
// letter picture ("dd.MM.yy"): the first of day, month and year decides the
// order, a month name counting as the month and a weekday name as no field.
// The separator is the first character between two fields when it is a
// printable ASCII character other than a digit or a blank, else "/". Without
// fields the result is month-day-year with "/".
DateSettings DateSettingsFromPicture(const std::string& picture);

// Reads the date picture of the LC_TIME locale named by the environment.
DateSettings ReadHostDateSettings();

// The decimal separator of the LC_NUMERIC locale named by the environment.
char ReadHostDecimalSeparator();
