#include "exchange/csv_file.h"

#include "events/event_table.h"
#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "host/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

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

// One record's fields with their quotes undone, kept in one string with
// the separators between them, and where the first MaxColumns fields end:
// a record's memory stays near the size of its text, however many fields it
// has. A field past the last looked-at column stays part of that column.
class Record {
public:
    static constexpr std::size_t MaxColumns = 4096;

    explicit Record(char separator) : separator_(separator) { }

    void Clear()
    {
        text_.clear();
        ends_.clear();
        blank_ = true;
        capped_ = false;
    }
    // A record longer than a content line is read as far as one, up to a
    // character's start.
    void Append(char c)
    {
        blank_ = blank_ && (c == ' ' || c == '\t');
        if (capped_)
            return;
        if (text_.size() < MaxContentLineLength) {
            text_ += c;
        } else {
            capped_ = true;
            WithoutCutCharacter(text_);
        }
    }
    void EndField()
    {
        if (ends_.size() + 1 < MaxColumns)
            ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        if (!capped_ && text_.size() < MaxContentLineLength)
            text_ += separator_;
    }

    std::size_t size() const { return ends_.size() + 1; }
    std::string_view operator[](std::size_t i) const
    {
        // A cut record's last fields may have begun past its end.
        const std::size_t from = std::min<std::size_t>(i == 0 ? 0 : ends_[i - 1] + 1, text_.size());
        const std::size_t to
            = std::max(from, std::min<std::size_t>(i < ends_.size() ? ends_[i] : text_.size(), text_.size()));
        return std::string_view(text_).substr(from, to - from);
    }
    std::string_view front() const { return (*this)[0]; }
    // Every field after the first, joined by the separator.
    std::string_view Rest() const
    {
        return ends_.empty() || ends_.front() >= text_.size() ? std::string_view()
                                                              : std::string_view(text_).substr(ends_.front() + 1);
    }

    // Only spaces and tabs in every field.
    bool Blank() const { return blank_; }

private:
    char separator_;
    std::string text_;
    std::vector<std::uint32_t> ends_;
    bool blank_ = true;
    bool capped_ = false;
};

// Hands each record of the text that holds more than blanks to take, one at
// a time, so that the file's records are never all held at once.
void ForEachRecord(std::string_view text, char separator, const std::function<void(const Record&)>& take)
{
    Record record(separator);
    bool quoted = false;
    bool any = false; // the record has a character or a separator
    const auto finish = [&] {
        if (any && !record.Blank())
            take(record);
        record.Clear();
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"')
                record.Append(c);
            else if (i + 1 < text.size() && text[i + 1] == '"')
                record.Append(text[++i]);
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record.EndField();
            any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            finish();
        } else {
            record.Append(c);
            any = true;
        }
    }
    finish();
}

bool HoldsDigit(std::string_view text) { return text.find_first_of("0123456789") != std::string_view::npos; }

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

std::string Trim(std::string_view text)
{
    const std::size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos)
        return {};
    return std::string(text.substr(from, text.find_last_not_of(" \t") - from + 1));
}

// The columns of an address book's export that name and date its contacts.
class AddressBookColumns {
public:
    explicit AddressBookColumns(const Record& header)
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
        AddLabelledDates(header);
    }

    // The first line names columns of an address book's.
    bool Found() const { return !dates_.empty(); }

    // The row's dates as events; a date that cannot be read is skipped, an
    // empty one is no entry.
    void Read(const Record& row, ImportReading& reading) const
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
            std::string message = dated.Label >= 0 ? LabelKind(Cell(row, dated.Label)) : dated.Kind;
            if (!name.empty())
                message += " of " + name;
            reading.Events.push_back({date.Parts, StoredMessage(TextAsUtf8(message))});
        }
    }

private:
    struct Dated {
        const char* Kind;
        int Date, Year, Month, Day;
        int Label = -1; // the column that names a labelled date
    };

    // A webmail's contacts keep their other dates in pairs of columns,
    // "Event 1 - Type" (or "- Label") and "Event 1 - Value", each named by
    // its label: "Anniversary", another word, or none for "Date".
    void AddLabelledDates(const Record& header)
    {
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string value = Trim(header[i]);
            const std::size_t dash = value.rfind(" - ");
            if (value.size() < 6 || !SameName(value.substr(0, 6), "Event ") || dash == std::string::npos
                || !SameName(value.substr(dash), " - Value"))
                continue;
            const std::string event = value.substr(0, dash);
            for (std::size_t j = 0; j < header.size(); ++j)
                if (SameName(Trim(header[j]), event + " - Type") || SameName(Trim(header[j]), event + " - Label")) {
                    dates_.push_back({"Date", static_cast<int>(i), -1, -1, -1, static_cast<int>(j)});
                    break;
                }
        }
    }

    static std::string LabelKind(const std::string& label)
    {
        std::string kind = label;
        // Labels of the address book's own begin with "* ".
        if (kind.rfind("* ", 0) == 0)
            kind.erase(0, 2);
        if (kind.empty() || SameName(kind, "Other"))
            return "Date";
        return SameName(kind, "Anniversary") ? "Anniversary" : kind;
    }

    static std::string Cell(const Record& row, int column)
    {
        return column >= 0 && static_cast<std::size_t>(column) < row.size() ? Trim(row[column]) : std::string();
    }

    // Some address books write "0/0/00" for a date left empty.
    static bool Empty(const std::string& cell) { return cell.find_first_not_of("0/.- ") == std::string::npos; }

    std::string NameOf(const Record& row) const
    {
        if (std::string name = Cell(row, name_); !name.empty())
            return name;
        const std::string first = Cell(row, first_), last = Cell(row, last_);
        return first.empty() || last.empty() ? first + last : first + " " + last;
    }

    int name_ = -1, first_ = -1, last_ = -1;
    std::vector<Dated> dates_;
};

// A line DATE,MESSAGE; the first line may be a header that names its
// columns, which is no entry.
void ReadDatedLine(const Record& record, bool firstLine, ImportReading& reading)
{
    DateValue date = ReadCsvDateValue(std::string(record.front()));
    if (date.Is != DateValue::Day) {
        if (!(firstLine && !HoldsDigit(record.front())))
            ++reading.Skipped;
        return;
    }
    reading.Events.push_back({date.Parts, StoredMessage(TextAsUtf8(record.Rest()))});
}

} // namespace

ImportReading ReadCsv(std::string_view text)
{
    ImportReading reading;
    const char separator = SeparatorOf(text);
    std::optional<AddressBookColumns> columns;
    bool first = true;
    ForEachRecord(text, separator, [&](const Record& record) {
        const bool firstLine = std::exchange(first, false);
        // A first line that begins with a date is a line of data, whatever
        // its message says ("1980-01-05,Birthday" names no column).
        if (firstLine && ReadCsvDateValue(std::string(record.front())).Is != DateValue::Day) {
            columns.emplace(record);
            if (!columns->Found())
                columns.reset();
            else
                return;
        }
        if (columns)
            columns->Read(record, reading);
        else
            ReadDatedLine(record, firstLine, reading);
    });
    return reading;
}

std::string EncodeCsv(const EventTable& table, ExchangeCount& count)
{
    std::string text;
    count = ForEachExported(table, [&](const TEvent& event, DateParts day) {
        // A day whose year is not known is written without one, as
        // address books write it.
        const std::string date = IsoDate(day);
        if (day.Year == YearNotKnown) {
            text += "--";
            text.append(date, 5);
        } else {
            text += date;
        }
        text += ',';
        text += Quoted(MessageToUtf8(event.Message()));
        text += "\r\n";
        return true;
    });
    return text;
}
