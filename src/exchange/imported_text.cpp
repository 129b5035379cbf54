#include "exchange/imported_text.h"

#include "exchange/content_line.h"
#include "host/text.h"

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
        out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ && left >= unit) {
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

int Number(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

DateValue ReadDateValue(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // A date-time is taken by the day it is written with; its time and zone
    // are left as they stand.
    std::size_t time = text.find_first_of("Tt ");
    if (time != std::string_view::npos)
        text = text.substr(0, time);

    DateValue value;
    if (text.substr(0, 2) == "--") {
        std::string_view rest = text.substr(2);
        if ((rest.size() == 4 && Digits(rest))
            || (rest.size() == 5 && rest[2] == '-' && Digits(rest.substr(0, 2)) && Digits(rest.substr(3)))
            || (rest.size() == 3 && rest[0] == '-' && Digits(rest.substr(1))) || (rest.size() == 2 && Digits(rest)))
            value.Is = DateValue::WithoutYear;
        return value;
    }
    std::string_view year, month, day;
    if (text.size() == 8 && Digits(text)) {
        year = text.substr(0, 4);
        month = text.substr(4, 2);
        day = text.substr(6, 2);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = text.substr(0, 4);
        month = text.substr(5, 2);
        day = text.substr(8, 2);
    } else {
        return value;
    }
    if (!Digits(year) || !Digits(month) || !Digits(day))
        return value;
    const int y = Number(year), m = Number(month), d = Number(day);
    if (!IsValidDate(y, m, d))
        return value;
    value.Is = DateValue::Day;
    value.Parts = {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)};
    return value;
}
