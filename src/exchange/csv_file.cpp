#include "exchange/csv_file.h"

#include "events/event_table.h"
#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "host/text.h"

#include <algorithm>
#include <cstdio>

namespace {

// The separator of the file: "," or ";", whichever its first line that is
// not blank holds first outside quotes.
char SeparatorOf(std::string_view text)
{
    bool quoted = false;
    bool started = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == ',' || c == ';') {
            return c;
        } else if (c == '\r' || c == '\n') {
            if (started)
                break;
        } else if (c != ' ' && c != '\t') {
            started = true;
        }
    }
    return ',';
}

// The records of the text, each a list of fields with their quotes undone.
std::vector<std::vector<std::string>> Records(std::string_view text, char separator)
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
        } else if (c == separator) {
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

namespace {

std::string Trim(const std::string& text)
{
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos)
        return {};
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The columns of an address book's export that name and date its contacts.
class AddressBookColumns {
public:
    explicit AddressBookColumns(const std::vector<std::string>& header)
    {
        auto find = [&](std::initializer_list<const char*> names) {
            for (const char* name : names)
                for (std::size_t i = 0; i < header.size(); ++i)
                    if (SameName(Trim(header[i]), name))
                        return static_cast<int>(i);
            return -1;
        };
        name_ = find({"Name", "Full Name", "Display Name", "File As"});
        first_ = find({"First Name", "Given Name"});
        last_ = find({"Last Name", "Family Name"});
        const struct {
            const char* Kind;
            std::initializer_list<const char*> Date;
            const char *Year, *Month, *Day;
        } kinds[] = {
            {"Birthday", {"Birthday", "Date of birth"}, "Birth Year", "Birth Month", "Birth Day"},
            {"Anniversary", {"Anniversary"}, "Anniversary Year", "Anniversary Month", "Anniversary Day"},
        };
        for (const auto& kind : kinds) {
            const Dated dated {kind.Kind, find(kind.Date), find({kind.Year}), find({kind.Month}), find({kind.Day})};
            if (dated.Date >= 0 || (dated.Month >= 0 && dated.Day >= 0))
                dates_.push_back(dated);
        }
    }

    // The first line names columns of an address book's.
    bool Found() const { return !dates_.empty(); }

    // The row's dates as events; a date that cannot be read is skipped, an
    // empty one is no entry.
    void Read(const std::vector<std::string>& row, ImportReading& reading) const
    {
        const std::string name = NameOf(row);
        for (const Dated& dated : dates_) {
            DateValue date;
            if (dated.Date >= 0 && !Empty(Cell(row, dated.Date)))
                date = ReadCsvDateValue(Cell(row, dated.Date));
            else if (dated.Month >= 0 && dated.Day >= 0 && !Cell(row, dated.Month).empty()
                     && !Cell(row, dated.Day).empty())
                date = DateOfParts(Cell(row, dated.Year), Cell(row, dated.Month), Cell(row, dated.Day));
            else
                continue;
            if (date.Is != DateValue::Day) {
                ++reading.Skipped;
                continue;
            }
            std::string message = dated.Kind;
            if (!name.empty())
                message += " of " + name;
            reading.Events.push_back({date.Parts, StoredMessage(TextAsUtf8(message))});
        }
    }

private:
    struct Dated {
        const char* Kind;
        int Date, Year, Month, Day;
    };

    static std::string Cell(const std::vector<std::string>& row, int column)
    {
        return column >= 0 && static_cast<std::size_t>(column) < row.size() ? Trim(row[column]) : std::string();
    }

    // Some address books write "0/0/00" for a date left empty.
    static bool Empty(const std::string& cell) { return cell.find_first_not_of("0/.- ") == std::string::npos; }

    std::string NameOf(const std::vector<std::string>& row) const
    {
        if (std::string name = Cell(row, name_); !name.empty())
            return name;
        const std::string first = Cell(row, first_), last = Cell(row, last_);
        return first.empty() || last.empty() ? first + last : first + " " + last;
    }

    int name_ = -1, first_ = -1, last_ = -1;
    std::vector<Dated> dates_;
};

} // namespace

ImportReading ReadCsv(std::string_view text)
{
    ImportReading reading;
    const char separator = SeparatorOf(text);
    std::vector<std::vector<std::string>> records = Records(text, separator);
    records.erase(std::remove_if(records.begin(), records.end(), Blank), records.end());
    if (records.empty())
        return reading;
    if (const AddressBookColumns columns(records.front()); columns.Found()) {
        for (std::size_t i = 1; i < records.size(); ++i)
            columns.Read(records[i], reading);
        return reading;
    }
    bool first = true;
    for (const std::vector<std::string>& record : records) {
        DateValue date = ReadCsvDateValue(record.front());
        if (date.Is != DateValue::Day) {
            if (!(first && !HoldsDigit(record.front())))
                ++reading.Skipped;
            first = false;
            continue;
        }
        first = false;
        std::string message;
        for (std::size_t i = 1; i < record.size(); ++i)
            message += (i > 1 ? std::string(1, separator) : std::string()) + record[i];
        reading.Events.push_back({date.Parts, StoredMessage(TextAsUtf8(message))});
    }
    return reading;
}

std::string EncodeCsv(const EventTable& table, ExchangeCount& count)
{
    std::string text;
    count = ForEachExported(table, [&](const TEvent& event, DateParts day) {
        // A day whose year is not known is written without one, as
        // address books write it.
        text += day.Year == YearNotKnown ? IsoDate(day).replace(0, 4, "-") : IsoDate(day);
        text += ',';
        text += Quoted(MessageToUtf8(event.Message()));
        text += "\r\n";
        return true;
    });
    return text;
}
