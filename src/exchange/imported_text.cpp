/*
 * Turns bytes from outside into what an imported event needs: a storable message and a checked
 * date. On the text side, a file's bytes are loaded, freed of their mark, and brought to UTF-8
 * before control characters are taken out for the table. On the date side, the readers only cut
 * text into year, month and day by its shape; they all end in DateOfParts, which alone decides
 * whether the day exists. The functions share no state, and text that is no date comes back as
 * NoDate, not as an exception.
 */
#include "exchange/imported_text.h"

#include "events/event_table.h"
#include "exchange/content_line.h"
#include "host/failure.h"
#include "host/file_io.h"
#include "host/text.h"
#include "host/translate.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

// Converts with the C library's iconv; a sequence it cannot read becomes
// "?" and the reading goes on after it. Nothing when the set is unknown.
std::optional<std::string> Converted(std::string_view bytes, const std::string& from, std::size_t unit)
{
    iconv_t conversion = ::iconv_open("UTF-8", from.c_str());
    // iconv_open's failure is the pointer (iconv_t)-1.
    if (conversion == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr)
        return std::nullopt;
    std::string out;
    std::vector<char> buffer(4096);
    char* in = const_cast<char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        char* to = buffer.data();
        std::size_t room = buffer.size();
        std::size_t result = ::iconv(conversion, &in, &left, &to, &room);
        // Appended before the result is looked at, so what was converted ahead of a bad sequence
        // or a full buffer is kept.
        out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
        if (result != static_cast<std::size_t>(-1))
            break;
        // The buffer was full; in and left already stand past what was read, so the next round
        // goes on from there.
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ && left >= unit) {
            // unit is the width of one code unit. Stepping 2 bytes in UTF-16 keeps the rest
            // aligned; a step of 1 would pair the wrong bytes from there on.
            out += '?';
            in += unit;
            left -= unit;
            continue;
        }
        break; // a sequence cut off at the end
    }
    ::iconv_close(conversion);
    return out;
}

} // namespace

std::string ReadImportBytes(const std::string& path)
{
    std::optional<std::string> bytes = ReadWholeFile(path, MaxImportSize);
    if (!bytes)
        throw Failure(Tr("The file is too large to import"));
    return std::move(*bytes);
}

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        std::size_t length = DecodeSequence(bytes, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Without a mark the bytes come back unchanged and unchecked, whatever their encoding; TextAsUtf8
// can settle that for each value.
std::string FileText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    const char* set = nullptr;
    if (bytes.substr(0, 2) == "\xFF\xFE")
        set = "UTF-16LE";
    else if (bytes.substr(0, 2) == "\xFE\xFF")
        set = "UTF-16BE";
    if (!set)
        return std::string(bytes);
    return Converted(bytes.substr(2), set, 2).value_or(std::string());
}

std::string TextAsUtf8(std::string_view bytes, std::string_view charset)
{
    // UTF-8 and ASCII labels get no conversion but fall to the test at the end, as does a set
    // iconv does not know. A lone byte E9 labelled UTF-8 is not well formed, so it is read as
    // Windows-1252 "é".
    if (!charset.empty() && !SameName(charset, "UTF-8") && !SameName(charset, "US-ASCII")
        && !SameName(charset, "ASCII")) {
        // Windows-1252 is read for ISO-8859-1 too: it is that set with
        // printable characters in place of the C1 controls.
        if (SameName(charset, "ISO-8859-1") || SameName(charset, "WINDOWS-1252") || SameName(charset, "CP1252")
            || SameName(charset, "LATIN1"))
            return Win1252ToUtf8(bytes);
        if (std::optional<std::string> text = Converted(bytes, std::string(charset), 1))
            return *text;
    }
    return IsUtf8(bytes) ? std::string(bytes) : Win1252ToUtf8(bytes);
}

std::string StoredMessage(std::string_view utf8)
{
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        std::size_t length = DecodeSequence(utf8, i, c);
        // A malformed byte costs one "?" and one step, so the byte after it can still begin a
        // character and the loop moves on.
        if (length == 0) {
            text += '?';
            ++i;
            continue;
        }
        if (IsControl(c))
            text += ' ';
        else
            text.append(utf8.substr(i, length));
        i += length;
    }
    return MessageFromUtf8(text);
}

namespace {

bool Digits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The text must have passed Digits and be short, as nothing here checks for overflow; DateOfParts
// lets through at most four digits.
int Number(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

namespace {

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A date-time is taken by the day it is written with; its time and zone
// are left as they stand.
std::string_view DatePart(std::string_view text)
{
    // Trimmed first, since a leading space would otherwise be taken for the gap before the time
    // and leave an empty date.
    text = Trimmed(text);
    std::size_t time = text.find_first_of("Tt ");
    return time == std::string_view::npos ? text : text.substr(0, time);
}

} // namespace

DateValue DateOfParts(std::string_view year, std::string_view month, std::string_view day)
{
    DateValue value;
    // An empty month or day fails in Digits; only the year may be empty. The lengths are checked
    // before Number turns the text into an int.
    if ((!year.empty() && (!Digits(year) || year.size() > 4)) || !Digits(month) || !Digits(day) || month.size() > 2
        || day.size() > 2)
        return value;
    // YearNotKnown is 1604, a leap year, so a birthday on 29 February without a year passes the
    // check.
    const int y = year.empty() ? YearNotKnown : Number(year), m = Number(month), d = Number(day);
    if (!IsValidDate(y, m, d))
        return value;
    value.Is = DateValue::Day;
    value.Parts = {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)};
    return value;
}

DateValue ReadDateValue(std::string_view text)
{
    text = DatePart(text);
    if (text.substr(0, 2) == "--") {
        // --0415 and --04-15; ---15 names no month and is no date.
        std::string_view rest = text.substr(2);
        // For --0415 the rest is "0415": month "04", day "15". For ---15 it is "-15", three
        // characters, which fits neither form.
        if (rest.size() == 4)
            return DateOfParts({}, rest.substr(0, 2), rest.substr(2));
        if (rest.size() == 5 && rest[2] == '-')
            return DateOfParts({}, rest.substr(0, 2), rest.substr(3));
        return {};
    }
    if (text.size() == 8 && Digits(text))
        return DateOfParts(text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
    // Only the hyphens are checked here; DateOfParts refuses parts that are not digits.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        return DateOfParts(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
    return {};
}

DateValue ReadCsvDateValue(std::string_view text)
{
    DateValue value = ReadDateValue(text);
    if (value.Is == DateValue::Day)
        return value;
    text = DatePart(text);
    for (char separator : {'/', '.'}) {
        const std::size_t first = text.find(separator);
        const std::size_t second = first == std::string_view::npos ? first : text.find(separator, first + 1);
        // The separator must occur exactly twice; otherwise the next one is tried.
        if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
            continue;
        const std::string_view a = text.substr(0, first), b = text.substr(first + 1, second - first - 1),
                               c = text.substr(second + 1);
        // One end must have four characters to be the year: 1/5/80 is no date, as its century is
        // not guessed.
        if (c.size() != 4 && a.size() != 4)
            return value;
        // 1980/01/05; with "/" after one or two digits, 1/5/1980 is month
        // first; with ".", 5.1.1980 is day first.
        if (a.size() == 4)
            return separator == '/' ? DateOfParts(a, b, c) : value;
        // 1/5/1980 and 5.1.1980 both give 5 January 1980. The order is never swapped to make a
        // date fit, so 31/1/1980 is no date.
        return separator == '/' ? DateOfParts(c, a, b) : DateOfParts(c, b, a);
    }
    return value;
}
