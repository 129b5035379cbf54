/*
 * Turns the text of a vCard file into ContentLine values, one at a time, in a single pass.
 * ForEachContentLine cuts the text at line ends and gathers folded and soft-broken pieces in one
 * reused LogicalLine, which finds the start of the value as it grows. When the next logical line
 * begins, or the text ends, ParseLine splits the gathered one into group, name, parameters and raw
 * value for the callback. Values are decoded later, when the receiver asks for ContentLine::Text.
 */
#include "exchange/content_line.h"

#include "host/text.h"

#include <algorithm>
#include <utility>

namespace {

// Changes ASCII letters alone, whatever the locale, so the bytes of UTF-8 characters pass through
// unharmed.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits at separator outside double quotes, the quotes taken away.
std::vector<std::string> Split(std::string_view text, char separator)
{
    // Starting with one part means the result is never empty, which ParseLine relies on when it
    // takes the front. TEL;X="a;b" split at ";" gives TEL and X=a;b.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == separator && !quoted)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Works on the raw head, because the answer is needed to join lines before ParseLine has run. Both
// the bare 2.1 form and ENCODING= count.
bool NamesQuotedPrintable(std::string_view head)
{
    for (const std::string& part : Split(head, ';')) {
        std::string upper = UpperCase(part);
        if (upper == "QUOTED-PRINTABLE" || upper == "ENCODING=QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

// One logical line as it grows from its physical lines. Where its value
// starts is looked for only in what each physical line adds, and whether the
// value is quoted-printable is decided once that start is found, so a line
// folded or soft-broken any number of times is still read in one pass.
class LogicalLine {
public:
    void Start(std::string_view physical)
    {
        text_.clear();
        capped_ = false;
        last_ = previous_ = '\0';
        scanned_ = 0;
        quoted_ = false;
        valueStart_ = std::string::npos;
        quotedPrintable_ = false;
        Append(physical);
    }

    void Append(std::string_view more)
    {
        // The last two bytes are taken before any cut, so a soft break is still seen at the end of
        // a line too long to keep. An empty addition leaves them as they were.
        if (more.size() == 1) {
            previous_ = last_;
            last_ = more.back();
        } else if (more.size() > 1) {
            previous_ = more[more.size() - 2];
            last_ = more.back();
        }
        // With 6 bytes of room left, an addition of 10 keeps its first 6 and marks the line as
        // capped.
        const std::size_t room = MaxContentLineLength - std::min(text_.size(), MaxContentLineLength);
        if (more.size() > room) {
            more = more.substr(0, room);
            capped_ = true;
        }
        text_.append(more);
        if (capped_)
            WithoutCutCharacter(text_);
        Scan();
    }

    // A quoted-printable value that ends with "=" goes on in the next line.
    bool EndsWithSoftBreak() const { return quotedPrintable_ && last_ == '='; }
    void DropSoftBreak()
    {
        // The kept text of a capped line does not reach the line's real end, so there is no "=" to
        // take off it; only the tracked bytes move back.
        if (!capped_)
            text_.pop_back();
        last_ = std::exchange(previous_, '\0');
    }

    const std::string& Text() const { return text_; }
    std::size_t ValueStart() const { return valueStart_; }

private:
    // Where the name and parameters end: the first ":" outside double quotes.
    void Scan()
    {
        // The position and the quote state carry over between calls, so a quoted parameter may be
        // folded in the middle. In NOTE;X="a:b":hi the colon at 9 is quoted and the value starts
        // at the one at 12.
        for (; valueStart_ == std::string::npos && scanned_ < text_.size(); ++scanned_) {
            if (text_[scanned_] == '"') {
                quoted_ = !quoted_;
            } else if (text_[scanned_] == ':' && !quoted_) {
                valueStart_ = scanned_;
                quotedPrintable_ = NamesQuotedPrintable(std::string_view(text_).substr(0, valueStart_));
            }
        }
    }

    std::string text_; // at most MaxContentLineLength bytes of the line
    bool capped_ = false;
    char last_ = '\0', previous_ = '\0'; // the line's own last two bytes, capped or not
    std::size_t scanned_ = 0;
    bool quoted_ = false;
    std::size_t valueStart_ = std::string::npos;
    bool quotedPrintable_ = false;
};
// A line that begins as a property does ([group.]NAME then ";" or ":"),
// such as "BDAY:19800105" or "TEL;CELL:1". A quoted-printable value whose
// writer left a soft break at its end goes on in the next line only where
// that line is none.
bool ReadsAsProperty(std::string_view line)
{
    std::size_t i = 0;
    bool letter = false;
    while (i < line.size()) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '-' && !(c == '.' && i > 0))
            break;
        ++i;
    }
    // "item1.TEL:5" passes; "12:30 lunch" has no letter before its colon, and "Call me: now" stops
    // at the space, so both can still continue a quoted-printable value.
    return letter && i > 0 && i < line.size() && (line[i] == ':' || line[i] == ';') && line[i - 1] != '.';
}

// valueStart must be the index of the colon that ends the head. "item1.TEL;HOME;TYPE=a,b:5" gives
// group item1, name TEL, a TYPE holding HOME, a second TYPE holding a and b, and the value 5.
ContentLine ParseLine(std::string_view line, std::size_t valueStart)
{
    ContentLine content;
    std::vector<std::string> head = Split(line.substr(0, valueStart), ';');
    std::string name = head.front();
    // The last dot counts, so "a.b.TEL" has the group "a.b".
    if (std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        content.Group = name.substr(0, dot);
        name.erase(0, dot + 1);
    }
    content.Name = UpperCase(name);
    for (std::size_t i = 1; i < head.size(); ++i) {
        // Quotes are gone by now; a parameter's own "=" is its first one.
        const std::string& part = head[i];
        ContentParameter parameter;
        std::size_t equals = part.find('=');
        if (equals == std::string::npos) {
            std::string upper = UpperCase(part);
            // A bare parameter is filed under the name it would have had, so later look-ups need
            // not know the 2.1 form.
            bool encoding = upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" || upper == "7BIT";
            parameter.Name = encoding ? "ENCODING" : "TYPE";
            parameter.Values.push_back(part);
        } else {
            parameter.Name = UpperCase(part.substr(0, equals));
            std::string_view values = std::string_view(part).substr(equals + 1);
            std::size_t from = 0;
            for (;;) {
                std::size_t comma = values.find(',', from);
                // Without a further comma the length is npos less from, which substr limits to the
                // rest of the text. "TYPE=" thus still gets one value, an empty one.
                parameter.Values.emplace_back(values.substr(from, comma - from));
                if (comma == std::string_view::npos)
                    break;
                from = comma + 1;
            }
        }
        content.Parameters.push_back(std::move(parameter));
    }
    content.Value = std::string(line.substr(valueStart + 1));
    return content;
}

// Characters outside the alphabet, padding and blanks among them, are skipped, and fewer than 8
// bits left at the end are dropped.
std::string DecodeBase64(std::string_view value)
{
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : value) {
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            continue;
        // Bits already written out are not masked away; they move up and fall off the top. At most
        // 12 low bits matter. For "TW", 19 and 22 make 1238, and shifted right by 4 that is 77,
        // the letter M, with 4 bits left over.
        bits = (bits << 6) | static_cast<unsigned>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

} // namespace

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = Upper(c);
    return upper;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// The comparison is exact, so name must be given in upper case, as ParseLine stores it. The
// pointer leads into this line and is good only as long as its parameters stay unchanged.
const std::string* ContentLine::Parameter(std::string_view name) const
{
    for (const ContentParameter& parameter : Parameters)
        if (parameter.Name == name && !parameter.Values.empty())
            return &parameter.Values.front();
    return nullptr;
}

bool ContentLine::QuotedPrintable() const
{
    const std::string* encoding = Parameter("ENCODING");
    return encoding && SameName(*encoding, "QUOTED-PRINTABLE");
}

std::string ContentLine::Text() const
{
    // Decoded values are returned as they come out; backslash escapes are resolved only when
    // neither encoding applies, which includes 8BIT and 7BIT.
    if (QuotedPrintable())
        return DecodeQuotedPrintable(Value);
    const std::string* encoding = Parameter("ENCODING");
    if (encoding && (SameName(*encoding, "B") || SameName(*encoding, "BASE64")))
        return DecodeBase64(Value);
    return UnescapeText(Value);
}

void ForEachContentLine(std::string_view text, const std::function<void(const ContentLine&)>& take)
{
    LogicalLine logical;
    bool started = false;
    // A line is handed on only once the next one shows that it is complete, so the last line needs
    // the call after the loop. Blank lines and others without a value start are dropped here.
    const auto finish = [&] {
        if (started && logical.ValueStart() != std::string::npos)
            take(ParseLine(logical.Text(), logical.ValueStart()));
        started = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        std::string_view physical = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (end == std::string_view::npos)
            at = text.size();
        else
            at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);

        // This test comes before the one for folding because a soft break joins the next line
        // whole: its leading space belongs to the value, while a fold's is taken away. The "="
        // must go before the new text is added behind it.
        if (started && logical.EndsWithSoftBreak() && !ReadsAsProperty(physical)) {
            logical.DropSoftBreak();
            logical.Append(physical);
        } else if (started && !physical.empty() && (physical.front() == ' ' || physical.front() == '\t')) {
            logical.Append(physical.substr(1));
        } else {
            finish();
            logical.Start(physical);
            started = true;
        }
    }
    finish();
}

void WithoutCutCharacter(std::string& text)
{
    std::size_t lead = text.size();
    // Steps back over continuation bytes, so that lead - 1 is the byte that should begin the last
    // character.
    while (lead > 0 && text.size() - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return;
    const auto byte = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // The first byte tells how long the character is. A text ending in E2 82 has two bytes of
    // three and loses both; one ending in C3 A9 is complete and stays.
    if (text.size() - (lead - 1) < length)
        text.erase(lead - 1);
}

std::string DecodeQuotedPrintable(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Anything but "=" and two hex digits is kept as written, so "=zz" stays. "=C3=A9" becomes
        // the two bytes C3 and A9, still in the line's own charset.
        if (value[i] == '=' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else if (value[i] == '=' && i + 1 == value.size()) {
            // A soft break whose line the writer ended the value with.
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string UnescapeText(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[i + 1];
        if (next == 'n' || next == 'N') {
            out += '\n';
            ++i;
        } else if (next == ',' || next == ';' || next == ':' || next == '\\') {
            // Stepping over both characters keeps an escaped backslash from starting another
            // escape: two backslashes and an n become one backslash and an n, not a line break.
            out += next;
            ++i;
        } else {
            // Only the backslash is written; the character after it is handled as usual on the
            // next turn.
            out += '\\';
        }
    }
    return out;
}
