// Shared by the fuzz targets of the readers of other programs' files. From
// any bytes a reader gives only days that exist and messages stored by the
// names rule: at most 255 bytes, no control character, and the same bytes
// when stored again from their UTF-8 text. What it read, written as CSV and
// as iCalendar, reads back as the same messages and days.
//
// Every small input is also read grown: its first half, then its second
// half again and again up to AmplifiedSize bytes, so that a line folded or
// soft-broken a few times becomes one folded thousands of times, and a few
// nested components thousands of levels. A reader that scans a line again
// from its start, or anything else in time beyond the file's size, then
// runs past the time limit that tests/fuzz/run.sh sets for each input.
#pragma once

#include "exchange/exchange_file.h"
#include "exchange/imported_text.h"
#include "fuzz_support.h"
#include "host/failure.h"
#include "host/text.h"

#include <cstdint>
#include <string>

inline std::string WithoutEndSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

inline void CheckReadBack(ExchangeKind kind, const EventTable& table)
{
    ExchangeCount count;
    const std::string text = EncodeExport(kind, table, "fuzz.evt", {}, count);
    FUZZ_CHECK(count.Done + count.Skipped == table.NumEvents);
    ImportReading back = ReadImportText(kind, text);
    FUZZ_CHECK(back.Skipped == 0);
    FUZZ_CHECK(static_cast<int>(back.Events.size()) == count.Done);
    std::size_t next = 0;
    for (int i = 1; i <= table.NumEvents; ++i) {
        const DateParts day = DateToParts(table[i].Date());
        // iCalendar holds the years up to 3000.
        if (kind == ExchangeKind::ICalendar && (day.Year > 3000 || (day.Year == 1 && day.Month == 1 && day.Day == 1)))
            continue;
        const ImportedEvent& event = back.Events[next++];
        FUZZ_CHECK(event.Date == day);
        // libical's reader drops the spaces at a value's ends.
        if (kind == ExchangeKind::ICalendar)
            FUZZ_CHECK(WithoutEndSpaces(event.Message) == WithoutEndSpaces(table[i].Message()));
        else
            FUZZ_CHECK(event.Message == table[i].Message());
    }
}

constexpr std::size_t AmplifiedSize = 128 * 1024;

// The input grown as said above; nothing for one too large or too small.
inline std::string Amplified(std::string_view bytes)
{
    if (bytes.size() < 2 || bytes.size() > 4096)
        return {};
    const std::string_view head = bytes.substr(0, bytes.size() / 2), body = bytes.substr(bytes.size() / 2);
    std::string grown(head);
    grown.reserve(AmplifiedSize + body.size());
    while (grown.size() < AmplifiedSize)
        grown += body;
    return grown;
}

// The grown input is read to its end or refused as a whole; what it gives
// must hold as for any input.
inline void CheckAmplified(ExchangeKind kind, std::string_view bytes)
{
    const std::string grown = Amplified(bytes);
    if (grown.empty())
        return;
    try {
        const ImportReading reading = ReadImportText(kind, grown);
        FUZZ_CHECK(reading.Skipped >= 0);
        for (const ImportedEvent& event : reading.Events)
            FUZZ_CHECK(IsValidDate(event.Date.Year, event.Date.Month, event.Date.Day));
    } catch (const Failure& failure) {
        FUZZ_CHECK(failure.Message() == "Invalid file format");
    }
}

inline void CheckReading(ExchangeKind kind, const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CheckAmplified(kind, bytes);
    ImportReading reading;
    try {
        reading = ReadImportText(kind, bytes);
    } catch (const Failure& failure) {
        // Components nested too deep refuse the whole file.
        FUZZ_CHECK(failure.Message() == "Invalid file format");
        return;
    }
    FUZZ_CHECK(reading.Skipped >= 0);
    for (const ImportedEvent& event : reading.Events) {
        FUZZ_CHECK(IsValidDate(event.Date.Year, event.Date.Month, event.Date.Day));
        FUZZ_CHECK(event.Message.size() <= 255);
        for (unsigned char c : event.Message)
            FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        FUZZ_CHECK(StoredMessage(MessageToUtf8(event.Message)) == event.Message);
    }
    EventTable table;
    const ExchangeCount count = AppendImported(table, reading);
    FUZZ_CHECK(count.Done == table.NumEvents);
    // An event the table holds already, or one read just before it, is not
    // added again.
    FUZZ_CHECK(count.Done + count.Skipped + count.AlreadyThere
               == static_cast<int>(reading.Events.size()) + reading.Skipped);
    CheckReadBack(ExchangeKind::Csv, table);
    CheckReadBack(ExchangeKind::ICalendar, table);
}
