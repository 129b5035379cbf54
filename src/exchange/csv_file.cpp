#include "exchange/csv_file.h"

#include "exchange/imported_text.h"
#include "host/text.h"

#include <cstdio>

namespace {

// The records of the text, each a list of fields with their quotes undone.
std::vector<std::vector<std::string>> Records(std::string_view text)
{
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record(1);
    bool quoted = false;
    bool any = false; // the record has a character or a separator
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"')
                record.back() += c;
            else if (i + 1 < text.size() && text[i + 1] == '"')
                record.back() += text[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.emplace_back();
            any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any)
                records.push_back(std::move(record));
            record.assign(1, std::string());
            any = false;
        } else {
            record.back() += c;
            any = true;
        }
    }
    if (any)
        records.push_back(std::move(record));
    return records;
}

bool HoldsDigit(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

bool Blank(const std::vector<std::string>& record)
{
    for (const std::string& field : record)
        if (field.find_first_not_of(" \t") != std::string::npos)
            return false;
    return true;
}

std::string Quoted(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos
        && (field.empty() || (field.front() != ' ' && field.back() != ' ')))
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

ImportReading ReadCsv(std::string_view text)
{
    ImportReading reading;
    bool first = true;
    for (const std::vector<std::string>& record : Records(text)) {
        if (Blank(record))
            continue;
        DateValue date = ReadDateValue(record.front());
        if (date.Is != DateValue::Day) {
            if (!(first && !HoldsDigit(record.front())))
                ++reading.Skipped;
            first = false;
            continue;
        }
        first = false;
        std::string message;
        for (std::size_t i = 1; i < record.size(); ++i)
            message += (i > 1 ? "," : "") + record[i];
        reading.Events.push_back({date.Parts, StoredMessage(TextAsUtf8(message))});
    }
    return reading;
}

std::string EncodeCsv(const EventTable& table, ExchangeCount& count)
{
    std::string text;
    count = ForEachExported(table, [&](const TEvent& event, DateParts day) {
        text += IsoDate(day);
        text += ',';
        text += Quoted(MessageToUtf8(event.Message()));
        text += "\r\n";
        return true;
    });
    return text;
}
