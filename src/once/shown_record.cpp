/*
 * Turns a ShownRecord into line-based text and back, without touching the file, its lock or any
 * state of its own. Encoding writes a header, two day lines and then one line for each entry;
 * decoding splits the text into lines, each line into fields at single spaces, and checks every
 * field before it fills the record. The two directions must agree byte for byte, since
 * OnceRun::Update compares the encoded text with the bytes it read to decide whether to write.
 * Decoding is all or nothing: one bad line and there is no record.
 */
#include "once/shown_record.h"

#include "host/paths.h"
#include "host/text.h"
#include "host/translate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Compared whole with the first line, so changing it makes every record already on disk count as
// none.
const char Header[] = "dayspur shown reminders";

// Indexed by the value of ReminderKind in both directions, so the order here must follow the enum
// and a new kind needs its word. No word may be "showing" or "notified", which ParseEntry tests
// for first.
constexpr std::array<const char*, 4> KindWords = {"same", "before", "after", "caught"};

std::string DayText(std::int32_t day) { return IsoDate(DateToParts(day)); }

// "YYYY-MM-DD" of a day that exists, the year from 1 to 65535 (an event's
// date may lie beyond the calendar's years), in four or five digits.
std::optional<DateParts> ParseDate(std::string_view text)
{
    // Wraps round to a huge number for a text shorter than six characters; the length tests come
    // first in the condition below, so it is not used as an index then.
    const std::size_t yearDigits = text.size() - 6;
    if (text.size() < 10 || text.size() > 11 || text[yearDigits] != '-' || text[yearDigits + 3] != '-')
        return std::nullopt;
    int parts[3] = {};
    // For "2024-05-01" the year has 4 digits and the parts start at 0, 5 and 8; a five-digit year
    // moves the last two to 6 and 9.
    const std::size_t starts[3] = {0, yearDigits + 1, yearDigits + 4}, lengths[3] = {yearDigits, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    }
    // A five-digit year may not start with a zero: "02024-05-01" is refused. The month is checked
    // before DaysInMonth is asked about it.
    if ((yearDigits == 5 && parts[0] < 10000) || parts[0] < 1 || parts[0] > 65535 || parts[1] < 1 || parts[1] > 12
        || parts[2] < 1 || parts[2] > DaysInMonth(parts[0], parts[1]))
        return std::nullopt;
    return DateParts {static_cast<std::uint16_t>(parts[0]), static_cast<std::uint16_t>(parts[1]),
                      static_cast<std::uint16_t>(parts[2])};
}

std::optional<std::int32_t> ParseDay(std::string_view text)
{
    std::optional<DateParts> date = ParseDate(text);
    if (!date || date->Year > 9999)
        return std::nullopt;
    return WholeDays(DateFromParts(date->Year, date->Month, date->Day));
}

// A space separates fields, a line feed ends a line and a percent sign starts an escape, so none
// of them may stand bare in a field. Bytes from 0x80 up stay as they are, which keeps UTF-8 text
// readable.
bool Escaped(unsigned char byte) { return byte <= ' ' || byte == '%' || byte == 0x7F; }

std::string EncodeField(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        // Unsigned, because a plain char may be negative and the shift below would then give an
        // index outside the digits. A space (0x20) becomes "%20".
        auto byte = static_cast<unsigned char>(c);
        if (Escaped(byte)) {
            text += '%';
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        } else
            text += c;
    }
    return text;
}

// The record's escapes have upper-case digits only.
int UpperHexDigit(char c) { return c >= 'a' && c <= 'f' ? -1 : HexDigit(c); }

// Only the form EncodeField writes: an escape for exactly the bytes it
// escapes, in upper-case digits.
std::optional<std::string> DecodeField(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must be there: "%2" at the end of a field is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = UpperHexDigit(text[i + 1]), low = UpperHexDigit(text[i + 2]);
        // "%41" is refused, since "A" is written bare; taking it would give one text two
        // spellings.
        if (high < 0 || low < 0 || !Escaped(static_cast<unsigned char>(high * 16 + low)))
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// The fields of a line split at each single space.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t space = line.find(' ', start);
        // Two spaces in a row, or one at the end, give an empty field. An empty message relies on
        // this: its line ends in a space and still has four fields. Even an empty line gives one
        // field, so ParseEntry can look at the first unchecked.
        fields.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return fields;
        start = space + 1;
    }
}

// The four fields of a reminder: kind, date, file and message.
std::optional<ShownReminder> ParseReminder(const std::vector<std::string_view>& fields)
{
    if (fields.size() != 4)
        return std::nullopt;
    ShownReminder reminder;
    std::size_t kind = 0;
    while (kind < KindWords.size() && fields[0] != KindWords[kind])
        ++kind;
    if (kind == KindWords.size())
        return std::nullopt;
    reminder.Kind = static_cast<ReminderKind>(kind);
    std::optional<DateParts> date = ParseDate(fields[1]);
    std::optional<std::string> file = DecodeField(fields[2]);
    std::optional<std::string> message = DecodeField(fields[3]);
    // A message may be empty, a file name may not. The limit of 255 counts the decoded bytes, not
    // the longer escaped form.
    if (!date || !file || file->empty() || !message || message->size() > 255)
        return std::nullopt;
    reminder.Date = *date;
    reminder.File = *file;
    reminder.Message = *message;
    return reminder;
}

// A run's mark: digits, a full stop, digits.
bool IsRunMark(std::string_view text)
{
    const std::size_t stop = text.find('.');
    if (stop == 0 || stop == std::string_view::npos || stop + 1 == text.size())
        return false;
    // The first test lets further full stops through, and the second refuses them: "812.4067"
    // passes, "812.40.67" does not.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); })
           && text.find('.', stop + 1) == std::string_view::npos;
}

std::optional<std::uint32_t> ParseId(std::string_view text)
{
    // Ten digits at most keep std::stoull from throwing; the range is checked afterwards, so
    // 4294967295 passes and 4294967296 does not. Zero is refused along with leading zeros.
    if (text.empty() || text.size() > 10 || text[0] == '0'
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long long id = std::stoull(std::string(text));
    if (id > UINT32_MAX)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

// One line after the day lines, added to record; false when it is none.
bool ParseEntry(std::string_view line, ShownRecord& record)
{
    std::vector<std::string_view> fields = Fields(line);
    if (fields[0] == "showing") {
        if (fields.size() != 6 || !IsRunMark(fields[1]))
            return false;
        std::optional<ShownReminder> reminder = ParseReminder({fields.begin() + 2, fields.end()});
        if (!reminder)
            return false;
        record.Marked.push_back({std::string(fields[1]), std::move(*reminder)});
        return true;
    }
    if (fields[0] == "notified") {
        // Each step is tried only when the one before gave a value, so an id at the end means that
        // the day and the service are there too.
        std::optional<std::int32_t> day = fields.size() == 4 ? ParseDay(fields[1]) : std::nullopt;
        std::optional<std::string> service = day ? DecodeField(fields[2]) : std::nullopt;
        std::optional<std::uint32_t> id = service && !service->empty() ? ParseId(fields[3]) : std::nullopt;
        if (!id)
            return false;
        record.Notifications.push_back({*day, std::move(*service), *id});
        return true;
    }
    std::optional<ShownReminder> reminder = ParseReminder(fields);
    if (!reminder)
        return false;
    record.Shown.push_back(std::move(*reminder));
    return true;
}

// "name value" with that name, the value a day.
std::optional<std::int32_t> ParseDayLine(std::string_view line, std::string_view name)
{
    // The space after the name is tested as well, so that a longer word starting with it does not
    // match.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ')
        return std::nullopt;
    return ParseDay(line.substr(name.size() + 1));
}

} // namespace

std::string ShownReminderFields(const ShownReminder& reminder)
{
    return std::string(KindWords[static_cast<std::size_t>(reminder.Kind)]) + ' ' + IsoDate(reminder.Date) + ' '
           + EncodeField(reminder.File) + ' ' + EncodeField(reminder.Message);
}

std::optional<ShownReminder> ParseShownReminderFields(std::string_view fields) { return ParseReminder(Fields(fields)); }

std::string EncodeShownRecord(const ShownRecord& record)
{
    // ParseShownRecord finds these three lines by position, so they must stay first and in this
    // order.
    std::string text = std::string(Header) + "\nday " + DayText(record.Day) + "\nsince " + DayText(record.Since) + "\n";
    for (const ShownReminder& reminder : record.Shown)
        text += ShownReminderFields(reminder) + '\n';
    // The mark goes in unescaped: IsRunMark accepts digits and one full stop only, and OwnMark
    // builds it from the process number and start ticks.
    for (const MarkedReminder& marked : record.Marked)
        text += "showing " + marked.Run + ' ' + ShownReminderFields(marked.Reminder) + '\n';
    for (const KeptNotification& notification : record.Notifications)
        text += "notified " + DayText(notification.Day) + ' ' + EncodeField(notification.Service) + ' '
                + std::to_string(notification.Id) + '\n';
    return text;
}

namespace {

// The record that bytes hold, whatever its day.
std::optional<ShownRecord> ParseShownRecord(std::string_view bytes)
{
    // A file cut off in the middle of a line is refused here, before a shortened number could pass
    // as a whole one. It also means that the search for a line's end below always finds one.
    if (bytes.empty() || bytes.back() != '\n')
        return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3 || lines[0] != Header)
        return std::nullopt;
    std::optional<std::int32_t> day = ParseDayLine(lines[1], "day");
    std::optional<std::int32_t> since = ParseDayLine(lines[2], "since");
    // OnceRun catches up from the day after Since, which therefore cannot lie beyond the record's
    // own day; equal days are fine.
    if (!day || !since || *since > *day)
        return std::nullopt;
    ShownRecord record;
    record.Day = *day;
    record.Since = *since;
    for (std::size_t i = 3; i < lines.size(); ++i)
        if (!ParseEntry(lines[i], record))
            return std::nullopt;
    return record;
}

} // namespace

// A record of an earlier day is returned unchanged, and OnceRun::ReadLocked drops what was shown
// and marked then. One of a later day is refused. The reason stays empty exactly when a record is
// returned.
std::optional<ShownRecord> DecodeShownRecord(std::string_view bytes, std::int32_t today, std::string& why)
{
    // The reasons are looked up in the catalogue only for a record that is
    // none.
    why.clear();
    std::optional<ShownRecord> record = ParseShownRecord(bytes);
    if (!record)
        why = Tr("Not a record of reminders shown");
    else if (record->Day > today) {
        why = Filled(Tr("The last run it records is dated %s, after today"), {DayText(record->Day)});
        return std::nullopt;
    }
    return record;
}
