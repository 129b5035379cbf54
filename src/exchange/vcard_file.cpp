#include "exchange/vcard_file.h"

#include "exchange/component_scan.h"
#include "exchange/content_line.h"
#include "exchange/imported_text.h"
#include "host/failure.h"
#include "host/translate.h"

#include <algorithm>

namespace {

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
    bool Birthday;
    DateValue Date;
    std::string Group;
    bool LabelledDate; // an X-ABDATE, an anniversary only by its label
};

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
            date.Is = DateValue::WithoutYear;
    return date;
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
            dates_.push_back({line.Name == "BDAY", DateOf(line), line.Group, false});
        } else if (line.Name == "X-ABDATE") {
            dates_.push_back({false, DateOf(line), line.Group, true});
        } else if (line.Name == "X-ABLABEL" && !line.Group.empty()) {
            labels_.emplace_back(UpperCase(line.Group), UpperCase(TextOf(line)));
        }
    }

    void Finish(ImportReading& reading) const
    {
        std::string name = !name_.empty() ? name_ : !structuredName_.empty() ? structuredName_ : organisation_;
        for (const DatedLine& dated : dates_) {
            if (dated.LabelledDate && !LabelledAnniversary(dated.Group))
                continue;
            if (dated.Date.Is != DateValue::Day) {
                ++reading.Skipped;
                continue;
            }
            // Made in the language of the import, and stored as such.
            std::string message;
            if (name.empty())
                message = dated.Birthday ? Tr("Birthday") : Tr("Anniversary");
            else
                message = Filled(dated.Birthday ? Tr("Birthday of %s") : Tr("Anniversary of %s"), {name});
            reading.Events.push_back({dated.Date.Parts, StoredMessage(message)});
        }
    }

private:
    bool LabelledAnniversary(const std::string& group) const
    {
        std::string upper = UpperCase(group);
        for (const auto& [labelGroup, label] : labels_)
            if (labelGroup == upper && label.find("ANNIVERSARY") != std::string::npos)
                return true;
        return false;
    }

    std::string name_, structuredName_, organisation_;
    std::vector<DatedLine> dates_;
    std::vector<std::pair<std::string, std::string>> labels_;
};

} // namespace

ImportReading ReadVCards(std::string_view text)
{
    ImportReading reading;
    Card card;
    // A card inside a card (a 2.1 AGENT) belongs to the outer one and is
    // passed over.
    int depth = 0;
    for (const ContentLine& line : ReadContentLines(text)) {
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
    }
    return reading;
}
