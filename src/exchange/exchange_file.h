// Events from and to other programs' files. Import reads a vCard file
// (every birthday and anniversary of its contacts), an iCalendar file (every
// event that lasts whole days or repeats every year) or a CSV file
// (date,message lines) and appends its events to the table; export writes the
// table as iCalendar or as CSV, each event recurring every year.
#pragma once

#include "events/event_table.h"
#include "exchange/exported_events.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ExchangeKind { VCard, ICalendar, Csv };

// The kind of a file to import, by its first line (BEGIN:VCARD,
// BEGIN:VCALENDAR) and else by its name's ending (.vcf, .ics, .csv).
// Nothing for any other file.
std::optional<ExchangeKind> ImportKind(const std::string& path, std::string_view text);

// Whether path names another program's file rather than an event file: its
// name ends in .vcf, .ics or .csv, or it is there and holds a vCard,
// iCalendar or CSV text (a text without NUL bytes whose first line begins a
// card or a calendar, or holds a "," or ";"). Such a file where an event
// file belongs is two arguments the wrong way round.
bool IsExchangeFile(const std::string& path);

// Reads the whole file and its entries. Fails with the file-system message,
// with "The file is too large to import" (ReadImportBytes), with "Invalid file
// format" for components nested too deep, or with "Not a vCard, iCalendar
// or CSV file".
ImportReading ReadImportFile(const std::string& path);
ImportReading ReadImportText(ExchangeKind kind, std::string_view bytes);

// Appends the events after the table's last one, as many as fit in its 400
// slots; those that do not fit count as skipped, beside the reading's own.
// An event whose message and day equal one in the table, or one appended
// just before it, is not added again and counts as already there. With
// replace (a table that holds only New's untouched event), the events take
// the table's place when there is at least one to add.
ExchangeCount AppendImported(EventTable& table, const ImportReading& reading, bool replace = false);
// "Imported N event(s); M skipped." with "; K already there" before the
// full stop when K is above 0.
std::string ImportedText(ExchangeCount count);

// The kind of a file to export, by its name's ending: .ics or .csv.
std::optional<ExchangeKind> ExportKind(const std::string& path);

// The moment an export is made, in UTC, for iCalendar's DTSTAMP.
struct UtcStamp {
    int Year = 1970, Month = 1, Day = 1, Hours = 0, Minutes = 0, Seconds = 0;
};
UtcStamp UtcNow();

// The events of the table as the file of that kind. An event whose date
// stands for no day cannot be written and counts as skipped. eventFileName
// (the table's own file, or empty) makes each event's iCalendar UID.
std::string EncodeExport(ExchangeKind kind, const EventTable& table, const std::string& eventFileName,
                         const UtcStamp& stamp, ExchangeCount& count);
// Writes the export by the name's ending, replacing the file safely. Fails
// with "Export writes iCalendar (.ics) or CSV (.csv) files" for any other
// ending, or with the file-system message; "File access denied" for a file
// of another person's in a folder that others may write, which is left as
// it was.
ExchangeCount WriteExportFile(const EventTable& table, const std::string& eventFileName, const std::string& path);
// "Exported N event(s); M skipped."
std::string ExportedText(ExchangeCount count);
