// The content lines of a vCard file, the syntax it shares with iCalendar:
//   [group.]NAME;PARAM=VALUE,VALUE;...:VALUE
// A line break followed by a space or a tab folds a long line; LF, CR LF
// and a lone CR all end a line. vCard 2.1 writes parameters without a name
// (TEL;HOME;VOICE) and quoted-printable values whose "=" at a line's end is a
// soft line break that joins the next line as it stands. Every rule of that
// syntax is here; what the lines mean is the vCard reader's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Names in these files (properties, parameters, charsets) are ASCII and
// compared without regard to case.
std::string UpperCase(std::string_view text);
bool SameName(std::string_view a, std::string_view b);

struct ContentParameter {
    std::string Name; // upper case; TYPE or ENCODING for a 2.1 value alone
    std::vector<std::string> Values;
};

struct ContentLine {
    std::string Group; // as written; empty without one
    std::string Name;  // upper case
    std::vector<ContentParameter> Parameters;
    std::string Value; // as written: still escaped, still encoded

    // The parameter's first value, or nothing.
    const std::string* Parameter(std::string_view name) const;
    // The value of ENCODING (QUOTED-PRINTABLE) is quoted-printable.
    bool QuotedPrintable() const;
    // The value with its transfer encoding undone (quoted-printable, or
    // base64 for ENCODING=B or BASE64) and its escapes resolved where it is
    // text ("\\,", "\\;", "\\\\", "\\n"), as bytes of the line's CHARSET.
    std::string Text() const;
};

// Hands every content line of the text to take, in order and one at a
// time, so that the lines of a file are never all held at once; a line
// without a ":" is none.
void ForEachContentLine(std::string_view text, const std::function<void(const ContentLine&)>& take);

// The longest logical line read whole: a longer one (a value of megabytes)
// is read as far as this, so that the copies its reading makes stay small
// beside the file. Far more than any name or date a reader takes from it.
constexpr std::size_t MaxContentLineLength = std::size_t {1} << 20;
// Takes away an incomplete UTF-8 sequence that a cut left at the end of
// text, so that the rest still reads as UTF-8.
void WithoutCutCharacter(std::string& text);

std::string DecodeQuotedPrintable(std::string_view value);
// "\\n" and "\\N" become a line break, "\\," "\\;" "\\:" and "\\\\" the
// character itself; any other backslash stays.
std::string UnescapeText(std::string_view value);
