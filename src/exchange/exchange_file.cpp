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

#include <ctime>

const char* const TooLargeToImport = TrMark("The file is too large to import");

namespace {

std::string Ending(const std::string& path)
{
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : UpperCase(name.substr(dot));
}

// The first line that holds more than spaces.
std::string FirstLine(std::string_view text)
{
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos)
        return {};
    std::size_t end = text.find_first_of("\r\n", at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return UpperCase(line);
}

// The file whole, refused before a byte is read when it is larger than any
// address book or calendar a person keeps.
std::string ReadImportBytes(const std::string& path)
{
    std::optional<std::string> bytes = ReadWholeFile(path, MaxImportSize);
    if (!bytes)
        throw Failure(Tr(TooLargeToImport));
    return std::move(*bytes);
}

// "Imported N event(s); M skipped." in the person's language, by the
// plural form of N.
std::string CountText(const char* pattern, ExchangeCount count)
{
    return Filled(pattern, {std::to_string(count.Done), std::to_string(count.Skipped)});
}

} // namespace

std::optional<ExchangeKind> ImportKind(const std::string& path, std::string_view text)
{
    const std::string first = FirstLine(text);
    if (first == "BEGIN:VCARD")
        return ExchangeKind::VCard;
    if (first == "BEGIN:VCALENDAR")
        return ExchangeKind::ICalendar;
    const std::string ending = Ending(path);
    if (ending == ".CSV")
        return ExchangeKind::Csv;
    // An empty contacts or calendar file holds no entries, and is no fault.
    if (first.empty() && (ending == ".VCF" || ending == ".VCARD"))
        return ExchangeKind::VCard;
    if (first.empty() && (ending == ".ICS" || ending == ".ICAL"))
        return ExchangeKind::ICalendar;
    return std::nullopt;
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

ExchangeCount AppendImported(EventTable& table, const ImportReading& reading)
{
    ExchangeCount count;
    count.Skipped = reading.Skipped;
    const int first = table.NumEvents + 1;
    int slot = first;
    for (const ImportedEvent& event : reading.Events) {
        if (slot > MaxEvents) {
            ++count.Skipped;
            continue;
        }
        // The dates were read as days that exist, so this never fails.
        TDateTime date = DateFromParts(event.Date.Year, event.Date.Month, event.Date.Day);
        TEvent& record = table.Record(slot++);
        record.SetMessage(event.Message);
        record.SetDate(date);
        ++count.Done;
    }
    // The new events count only once all of them are in their slots.
    table.NumEvents = static_cast<std::int16_t>(slot - 1);
    return count;
}

std::string ImportedText(ExchangeCount count)
{
    return CountText(TrN("Imported %d event(s); %d skipped.", "Imported %d event(s); %d skipped.", count.Done), count);
}

std::string ExportedText(ExchangeCount count)
{
    return CountText(TrN("Exported %d event(s); %d skipped.", "Exported %d event(s); %d skipped.", count.Done), count);
}

std::optional<ExchangeKind> ExportKind(const std::string& path)
{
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
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::string EncodeExport(ExchangeKind kind, const EventTable& table, const std::string& eventFileName,
                         const UtcStamp& stamp, ExchangeCount& count)
{
    if (kind == ExchangeKind::Csv)
        return EncodeCsv(table, count);
    return EncodeICalendar(table, eventFileName, stamp, count);
}

ExchangeCount WriteExportFile(const EventTable& table, const std::string& eventFileName, const std::string& path)
{
    std::optional<ExchangeKind> kind = ExportKind(path);
    if (!kind)
        throw Failure(Tr("Export writes iCalendar (.ics) or CSV (.csv) files"));
    ExchangeCount count;
    const std::string bytes = EncodeExport(*kind, table, eventFileName, UtcNow(), count);
    ReplaceFile(path, bytes);
    return count;
}
