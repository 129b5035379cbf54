/*
 * Moves events between the event table and the text of vCard, iCalendar and CSV files. On import
 * the bytes are decoded, the kind is told from the first line and then from the name, the reader
 * of that kind gives an ImportReading, and AppendImported puts its events into the table's slots.
 * On export the name's ending alone picks the encoder, and the whole text is built before the
 * target is replaced. Both ways end in an ExchangeCount, which can be turned into a message for
 * the person.
 */
#include "exchange/exchange_file.h"

#include "exchange/content_line.h"
#include "exchange/csv_file.h"
#include "exchange/icalendar_file.h"
#include "exchange/imported_text.h"
#include "exchange/vcard_file.h"
#include "host/failure.h"
#include "host/file_io.h"
#include "host/paths.h"
#include "host/translate.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace {

// The ending in capitals with its dot: "a.b/list.Vcf" gives ".VCF". The folders are cut off first,
// so that a dot in one of them is not taken for the ending's.
std::string Ending(const std::string& path)
{
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : UpperCase(name.substr(dot));
}

// The first line that holds more than spaces.
std::string FirstLine(std::string_view text)
{
    // Blank lines before the first real one are passed over too. An empty result therefore means
    // that the whole text is blank, which ImportKind relies on.
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos)
        return {};
    std::size_t end = text.find_first_of("\r\n", at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return UpperCase(line);
}

TDateTime SerialOf(const DateParts& day) { return DateFromParts(day.Year, day.Month, day.Day); }

std::string CountText(const char* pattern, ExchangeCount count)
{
    return Filled(pattern,
                  {std::to_string(count.Done), std::to_string(count.Skipped), std::to_string(count.AlreadyThere)});
}

} // namespace

std::optional<ExchangeKind> ImportKind(const std::string& path, std::string_view text)
{
    // The content goes before the name: a file called list.csv that begins with BEGIN:VCARD is
    // read as a vCard.
    const std::string first = FirstLine(text);
    if (first == "BEGIN:VCARD")
        return ExchangeKind::VCard;
    if (first == "BEGIN:VCALENDAR" || first == "BEGIN:VEVENT")
        return ExchangeKind::ICalendar;
    const std::string ending = Ending(path);
    // CSV has no opening line to know it by, so only the ending tells it, whatever the text holds.
    if (ending == ".CSV")
        return ExchangeKind::Csv;
    // An empty contacts or calendar file holds no entries, and is no fault.
    if (first.empty() && (ending == ".VCF" || ending == ".VCARD"))
        return ExchangeKind::VCard;
    if (first.empty() && (ending == ".ICS" || ending == ".ICAL"))
        return ExchangeKind::ICalendar;
    return std::nullopt;
}

bool IsExchangeFile(const std::string& path)
{
    // A known ending is enough: the file is then not opened and need not exist.
    const std::string ending = Ending(path);
    if (ending == ".VCF" || ending == ".ICS" || ending == ".CSV" || ending == ".VCARD" || ending == ".ICAL")
        return true;
    char buffer[4096];
    std::size_t got = 0;
    try {
        // Only the first 4096 bytes are looked at, so a longer first line is judged by its
        // beginning.
        got = ReadRegularFile(path, buffer, sizeof buffer);
    } catch (const Failure&) {
        return false; // what cannot be read is left to the load to report
    }
    const std::string_view start(buffer, got);
    if (start.empty() || start.find('\0') != std::string_view::npos)
        return false;
    const std::string first = FirstLine(start);
    return first == "BEGIN:VCARD" || first == "BEGIN:VCALENDAR" || first == "BEGIN:VEVENT"
           || first.find_first_of(",;") != std::string::npos;
}

namespace {

// The entries of text already decoded by FileText.
ImportReading ReadDecoded(ExchangeKind kind, const std::string& text)
{
    switch (kind) {
    case ExchangeKind::VCard:
        return ReadVCards(text);
    case ExchangeKind::ICalendar:
        return ReadICalendar(text);
    case ExchangeKind::Csv:
        // Leaves the switch for the return below it, so that every path gives a reading.
        break;
    }
    return ReadCsv(text);
}

} // namespace

ImportReading ReadImportText(ExchangeKind kind, std::string_view bytes) { return ReadDecoded(kind, FileText(bytes)); }

ImportReading ReadImportFile(const std::string& path)
{
    // Decoded once: telling the kind and reading the entries take the same text.
    const std::string text = FileText(ReadImportBytes(path));
    std::optional<ExchangeKind> kind = ImportKind(path, text);
    if (!kind)
        throw Failure(Tr("Not a vCard, iCalendar or CSV file"));
    return ReadDecoded(*kind, text);
}

ExchangeCount AppendImported(EventTable& table, const ImportReading& reading, bool replace)
{
    ExchangeCount count;
    count.Skipped = reading.Skipped;
    // The events there already, by message and day; a time of day plays no
    // part.
    std::set<std::pair<std::string, std::int32_t>> there;
    // With replace the set starts empty, so the events about to be replaced cannot make an
    // imported one count as already there.
    if (!replace)
        for (int i = 1; i <= table.NumEvents; ++i)
            if (table.Holds(i))
                there.emplace(table[i].Message(), WholeDays(table[i].Date()));
    const bool anyNew = std::any_of(reading.Events.begin(), reading.Events.end(), [&](const ImportedEvent& event) {
        return !there.count({event.Message, WholeDays(SerialOf(event.Date))});
    });
    // A table of 3 events that gets 2 new ones fills slots 4 and 5, and NumEvents becomes 5; with
    // replace they fill slots 1 and 2, and it becomes 2. An empty reading leaves the table as it
    // was even with replace.
    const int first = replace && anyNew ? 1 : table.NumEvents + 1;
    int slot = first;
    for (const ImportedEvent& event : reading.Events) {
        // The dates were read as days that exist, so this never fails.
        const TDateTime date = SerialOf(event.Date);
        std::pair<std::string, std::int32_t> key(event.Message, WholeDays(date));
        // Tested before the room that is left, so that a duplicate counts as already there even
        // when the table is full.
        if (there.count(key) > 0) {
            ++count.AlreadyThere;
            continue;
        }
        // Only the events that go in are kept to compare with, at most 400.
        if (slot > MaxEvents) {
            // The loop goes on when the slots are used up, so that each remaining event is still
            // counted.
            ++count.Skipped;
            continue;
        }
        // Makes a later event of the same reading with this message and day a duplicate.
        there.insert(std::move(key));
        TEvent& record = table.Record(slot++);
        record.SetMessage(event.Message);
        record.SetDate(date);
        ++count.Done;
    }
    // The new events count only once all of them are in their slots.
    if (slot > first)
        table.NumEvents = static_cast<std::int16_t>(slot - 1);
    return count;
}

std::string ImportedText(ExchangeCount count)
{
    // The number of events done, not the skipped ones, chooses the plural form.
    const unsigned long done = static_cast<unsigned long>(count.Done);
    if (count.AlreadyThere > 0)
        return CountText(TrN("Imported %d event(s); %d skipped; %d already there.",
                             "Imported %d event(s); %d skipped; %d already there.", done),
                         count);
    return CountText(TrN("Imported %d event(s); %d skipped.", "Imported %d event(s); %d skipped.", done), count);
}

std::string ExportedText(ExchangeCount count)
{
    return CountText(TrN("Exported %d event(s); %d skipped.", "Exported %d event(s); %d skipped.",
                         static_cast<unsigned long>(count.Done)),
                     count);
}

std::optional<ExchangeKind> ExportKind(const std::string& path)
{
    // Narrower than import: .ical and the vCard endings give nothing here.
    const std::string ending = Ending(path);
    if (ending == ".ICS")
        return ExchangeKind::ICalendar;
    if (ending == ".CSV")
        return ExchangeKind::Csv;
    return std::nullopt;
}

UtcStamp UtcNow()
{
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    // gmtime_r counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::string EncodeExport(ExchangeKind kind, const EventTable& table, const std::string& eventFileName,
                         const UtcStamp& stamp, ExchangeCount& count)
{
    // Any kind but Csv is written as iCalendar, so VCard must not be passed; ExportKind never
    // gives it.
    if (kind == ExchangeKind::Csv)
        return EncodeCsv(table, count);
    return EncodeICalendar(table, eventFileName, stamp, count);
}

ExchangeCount WriteExportFile(const EventTable& table, const std::string& eventFileName, const std::string& path)
{
    // The ending is checked before anything is encoded or written.
    std::optional<ExchangeKind> kind = ExportKind(path);
    if (!kind)
        throw Failure(Tr("Export writes iCalendar (.ics) or CSV (.csv) files"));
    ExchangeCount count;
    const std::string bytes = EncodeExport(*kind, table, eventFileName, UtcNow(), count);
    // An export is no save of the person's own file: it never writes into
    // one that another person may have planted in a shared folder.
    ReplaceFile(path, bytes, true, OthersFiles::Refused);
    return count;
}
