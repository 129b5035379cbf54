#include "exchange/vcard_file.h"

#include "events/event_table.h"
#include "exchange/component_scan.h"
#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "host/failure.h"
#include "host/translate.h"

#include <algorithm>
#include <map>

namespace {

// The size test comes first: with a shorter text the subtraction would wrap around and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Address books that predate vCard 4.0 keep the anniversary under a name of
// their own.
bool IsAnniversary(const std::string& name)
{
    static const char* const names[] = {"ANNIVERSARY", "X-ANNIVERSARY", "X-EVOLUTION-ANNIVERSARY", "X-MS-ANNIVERSARY",
                                        "X-KADDRESSBOOK-X-ANNIVERSARY"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string Trimmed(const std::string& text)
{
    std::size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return {};
    std::size_t to = text.find_last_not_of(" \t\r\n");
    return text.substr(from, to - from + 1);
}

// The property's value as UTF-8 text.
std::string TextOf(const ContentLine& line)
{
    const std::string* charset = line.Parameter("CHARSET");
    return TextAsUtf8(line.Text(), charset ? std::string_view(*charset) : std::string_view());
}

// The value's parts at the unescaped ";" (N is Family;Given;Additional;
// Prefixes;Suffixes).
std::vector<std::string> StructuredParts(const ContentLine& line)
{
    // The split comes before UnescapeText, after which an escaped semicolon could no longer be
    // told from a separator. Smith\;Jones;Ann gives two parts, because a backslash and the
    // character after it are copied as a pair.
    std::string value = line.QuotedPrintable() ? DecodeQuotedPrintable(line.Value) : line.Value;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    const std::string* charset = line.Parameter("CHARSET");
    for (std::string& part : parts)
        part = Trimmed(TextAsUtf8(UnescapeText(part), charset ? std::string_view(*charset) : std::string_view()));
    return parts;
}

struct DatedLine {
    const char* Kind; // "Birthday", "Anniversary", or nothing for an X-ABDATE, named by its label
    DateValue Date;
    std::string Group;
};

// The checks keep std::stoi from throwing, as it gets one to four digits. 0800 names the year 800.
bool NamesYear(const std::string& text, int year)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(text) == year;
}

// A date whose year the address book says it does not know (X-APPLE-OMIT-
// YEAR=1604 beside 1604-04-15) is a date without a year.
DateValue DateOf(const ContentLine& line)
{
    DateValue date = ReadDateValue(TextOf(line));
    for (const ContentParameter& parameter : line.Parameters)
        if (date.Is == DateValue::Day && EndsWith(parameter.Name, "OMIT-YEAR") && !parameter.Values.empty()
            && NamesYear(parameter.Values.front(), date.Parts.Year))
            date.Parts.Year = YearNotKnown;
    return date;
}

// What a labelled date is: Apple's own labels are written "_$!<Anniversary>!$_";
// any other is the person's own word.
std::string LabelKind(const std::string& label)
{
    std::string kind = label;
    if (kind.size() > 8 && kind.compare(0, 4, "_$!<") == 0 && kind.compare(kind.size() - 4, 4, ">!$_") == 0)
        kind = kind.substr(4, kind.size() - 8);
    if (SameName(kind, "Other") || kind.empty())
        return "Date"; // told apart again in EventMessage
    if (SameName(kind, "Anniversary"))
        return "Anniversary";
    return kind;
}

// The message of a date of the card, made in the person's language at the
// import and stored as made: "Birthday of NAME", or the label the card gives
// ("Graduation of NAME").
std::string EventMessage(const std::string& kind, const std::string& name)
{
    struct Known {
        const char* Kind;
        const char* Alone;
        const char* Of;
    };
    const Known known[] = {
        {"Birthday", TrMark("Birthday"), TrMark("Birthday of %s")},
        {"Anniversary", TrMark("Anniversary"), TrMark("Anniversary of %s")},
        {"Date", TrMark("Date"), TrMark("Date of %s")},
    };
    for (const Known& k : known)
        if (kind == k.Kind)
            return name.empty() ? std::string(Tr(k.Alone)) : Filled(Tr(k.Of), {name});
    // TRANSLATORS: a date a card labels in its own words, and whose it is.
    return name.empty() ? kind : Filled(Tr("%s of %s"), {kind, name});
}

class Card {
public:
    void Take(const ContentLine& line)
    {
        if (line.Name == "FN" && name_.empty()) {
            name_ = Trimmed(TextOf(line));
        } else if (line.Name == "N" && structuredName_.empty()) {
            std::vector<std::string> parts = StructuredParts(line);
            parts.resize(5);
            // Prefixes, given, additional, family, suffixes.
            for (int i : {3, 1, 2, 0, 4})
                if (!parts[static_cast<std::size_t>(i)].empty())
                    structuredName_ += (structuredName_.empty() ? "" : " ") + parts[static_cast<std::size_t>(i)];
        } else if (line.Name == "ORG" && organisation_.empty()) {
            organisation_ = StructuredParts(line).front();
        } else if (line.Name == "BDAY" || IsAnniversary(line.Name)) {
            dates_.push_back({line.Name == "BDAY" ? "Birthday" : "Anniversary", DateOf(line), line.Group});
        } else if (line.Name == "X-ABDATE") {
            dates_.push_back({nullptr, DateOf(line), line.Group});
        } else if (line.Name == "X-ABLABEL" && !line.Group.empty()) {
            labels_.try_emplace(UpperCase(line.Group), Trimmed(TextOf(line)));
        }
    }

    // Every date of the card is an event or counted as skipped.
    void Finish(ImportReading& reading) const
    {
        std::string name = !name_.empty() ? name_ : !structuredName_.empty() ? structuredName_ : organisation_;
        for (const DatedLine& dated : dates_) {
            if (dated.Date.Is != DateValue::Day) {
                ++reading.Skipped;
                continue;
            }
            const std::string message = EventMessage(dated.Kind ? dated.Kind : LabelKind(LabelOf(dated.Group)), name);
            reading.Events.push_back({dated.Date.Parts, StoredMessage(message)});
        }
    }

private:
    std::string LabelOf(const std::string& group) const
    {
        if (group.empty())
            return {};
        const auto found = labels_.find(UpperCase(group));
        return found == labels_.end() ? std::string() : found->second;
    }

    std::string name_, structuredName_, organisation_;
    std::vector<DatedLine> dates_;
    // The first label of each group, by the group's name in upper case: a
    // card of many labelled dates is still read in time linear in its size.
    std::map<std::string, std::string> labels_;
};

} // namespace

ImportReading ReadVCards(std::string_view text)
{
    ImportReading reading;
    Card card;
    // A card inside a card (a 2.1 AGENT) belongs to the outer one and is
    // passed over.
    int depth = 0;
    ForEachContentLine(text, [&](const ContentLine& line) {
        bool isCard = UpperCase(Trimmed(line.Value)) == "VCARD";
        if (line.Name == "BEGIN" && isCard) {
            if (depth == MaxNesting)
                throw Failure(Tr("Invalid file format"));
            if (depth++ == 0)
                card = Card();
        } else if (line.Name == "END" && isCard) {
            if (depth > 0 && --depth == 0)
                card.Finish(reading);
        } else if (depth == 1) {
            card.Take(line);
        }
    });
    // A card cut off at the end of the file is read as far as it goes.
    if (depth > 0)
        card.Finish(reading);
    return reading;
}
