// Dates as text: reading a date typed into the date field, and writing a
// date the way the field shows it, both under the regional date settings. A
// date written here always reads back as the same day.
#pragma once

#include "calendar/calendar.h"
#include "host/regional.h"

#include <string>

// The regional settings are read from the host once, on first use. Tests may
// set them.
DateOrder RegionalDateOrder();
char RegionalDateSeparator();
void SetRegionalDateSettings(DateSettings settings);

// Fails with "'<text>' is not a valid date". Two numbers without a year are
// a day of the current year; a year of 0 to 99 is read as 1900 to 1999.
TDateTime ParseDateText(const std::string& text);
TDateTime ParseDateText(const std::string& text, DateSettings settings);

// The date in the regional order with the regional separator, each number in
// decimal without leading zeros.
std::string DateFieldText(const DateParts& parts);
std::string DateFieldText(const DateParts& parts, DateSettings settings);
