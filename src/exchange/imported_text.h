// Text and dates as other programs write them: a file's bytes made UTF-8,
// that text made the message the event table stores, and the dates of vCard
// and CSV files read as days of the calendar.
#pragma once

#include "calendar/calendar.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest file read as another program's: 64 MiB, more than any
// address book or calendar a person keeps.
constexpr std::size_t MaxImportSize = std::size_t {64} << 20;
// The bytes of the file at path; fails with "The file is too large to
// import" before a byte is read when it is larger than MaxImportSize (or
// grows past it while it is read), else as the file system fails.
std::string ReadImportBytes(const std::string& path);

// A file's text without its byte-order mark; a file with a UTF-16 mark is
// made UTF-8.
std::string FileText(std::string_view bytes);

bool IsUtf8(std::string_view bytes);

// Bytes in charset (a character set's name as MIME gives it) as UTF-8.
// Bytes of no named set, or of one that cannot be read, are taken as UTF-8
// when they are well-formed UTF-8, else as Windows-1252.
std::string TextAsUtf8(std::string_view bytes, std::string_view charset = {});

// The message stored for UTF-8 text: each line break or other control
// character becomes a space; Windows-1252 bytes where Windows-1252 can hold
// every character, else UTF-8; at most 255 bytes, cut at a character's
// boundary.
std::string StoredMessage(std::string_view utf8);

// A date as vCard and CSV files write it: basic (19800105) or extended
// (1980-01-05), and a date-time by the calendar day it is written with,
// never shifted to another zone (1980-01-05T23:30:00Z is 5 January). A day
// without a year (--0415, --04-15) is kept in the year 1604, the year that
// stands for "not known" (YearNotKnown).
struct DateValue {
    enum Kind { Day, NoDate } Is = NoDate;
    DateParts Parts; // for a Day
};
// A date that does not exist in the years 1 to 9999, a day without its
// month (---15), or any other text, is no date.
DateValue ReadDateValue(std::string_view text);

// The same with the forms spreadsheets and address books write in CSV
// files besides: 1980/01/05, 1/5/1980 (month first) and 5.1.1980 (day
// first).
DateValue ReadCsvDateValue(std::string_view text);

// A date of that year, month and day when it exists; year may be empty for
// a day whose year is not known. Each part is decimal digits.
DateValue DateOfParts(std::string_view year, std::string_view month, std::string_view day);
