// Shared by the fuzz targets of the readers of other programs' files. From
// any bytes a reader gives only days that exist and messages stored by the
// names rule: at most 255 bytes, no control character, and the same bytes
// when stored again from their UTF-8 text. What it read, written as CSV and
// as iCalendar, reads back as the same messages and days.
#pragma once

#include "exchange/exchange_file.h"
#include "exchange/imported_text.h"
#include "fuzz_support.h"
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

inline void CheckReading(ExchangeKind kind, const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ImportReading reading = ReadImportText(kind, bytes);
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
    // Every entry is imported, skipped, or there already.
    FUZZ_CHECK(count.Done + count.Skipped + count.AlreadyThere
               == static_cast<int>(reading.Events.size()) + reading.Skipped);
    CheckReadBack(ExchangeKind::Csv, table);
    CheckReadBack(ExchangeKind::ICalendar, table);
}
