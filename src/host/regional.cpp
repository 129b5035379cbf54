#include "host/regional.h"

#include <algorithm>
#include <cctype>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace {

enum class Field { None, Day, Month, Year };

// One piece of a picture: a field, one literal byte, or other text (a
// weekday name, a tab) that stands for no field.
struct Piece {
    Field field = Field::None;
    bool literal = false;
    char byte = 0;
};

Piece FieldPiece(Field field) { return Piece {field, false, 0}; }
Piece LiteralPiece(char byte) { return Piece {Field::None, true, byte}; }
Piece OtherPiece() { return Piece {}; }

Field LetterField(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd':
        return Field::Day;
    case 'm':
        return Field::Month;
    case 'y':
        return Field::Year;
    default:
        return Field::None;
    }
}

// Month names count as the month field; weekday names and everything else
// that is not a day, month or year count as no field.
Field ConversionField(char c)
{
    switch (c) {
    case 'd':
    case 'e':
        return Field::Day;
    case 'm':
    case 'b':
    case 'B':
    case 'h':
        return Field::Month;
    case 'y':
    case 'Y':
    case 'C':
    case 'G':
    case 'g':
        return Field::Year;
    default:
        return Field::None;
    }
}

// A strftime picture: conversions name the fields, %D and %F stand for whole
// dates, %% is a literal "%".
std::vector<Piece> StrftimePieces(const std::string& picture)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        char c = picture[i];
        if (c != '%') {
            pieces.push_back(LiteralPiece(c));
            continue;
        }
        ++i;
        while (i < picture.size()
               && (std::string("-_0^#EO").find(picture[i]) != std::string::npos
                   || std::isdigit(static_cast<unsigned char>(picture[i]))))
            ++i;
        if (i >= picture.size())
            break;
        char conversion = picture[i];
        if (conversion == '%') {
            pieces.push_back(LiteralPiece('%'));
        } else if (conversion == 'D' || conversion == 'F') {
            const bool monthFirst = conversion == 'D';
            const char separator = monthFirst ? '/' : '-';
            pieces.push_back(FieldPiece(monthFirst ? Field::Month : Field::Year));
            pieces.push_back(LiteralPiece(separator));
            pieces.push_back(FieldPiece(monthFirst ? Field::Day : Field::Month));
            pieces.push_back(LiteralPiece(separator));
            pieces.push_back(FieldPiece(monthFirst ? Field::Year : Field::Day));
        } else {
            Field field = ConversionField(conversion);
            pieces.push_back(field == Field::None ? OtherPiece() : FieldPiece(field));
        }
    }
    return pieces;
}

// A letter picture: only its first 15 characters count.
std::vector<Piece> LetterPieces(const std::string& picture)
{
    std::vector<Piece> pieces;
    for (char c : picture.substr(0, 15)) {
        Field field = LetterField(c);
        pieces.push_back(field == Field::None ? LiteralPiece(c) : FieldPiece(field));
    }
    return pieces;
}

bool IsPlainSeparator(char c) { return c > ' ' && c < 0x7f && !std::isdigit(static_cast<unsigned char>(c)); }

DateOrder OrderOf(Field first)
{
    switch (first) {
    case Field::Day:
        return DateOrder::DayMonthYear;
    case Field::Year:
        return DateOrder::YearMonthDay;
    default:
        return DateOrder::MonthDayYear;
    }
}

// The first field decides the order. The separator is the first character
// that stands between two fields, when it is one plain ASCII character that
// a person can type and ParseDateText can tell from the numbers and blanks
// around it; a byte of a multi-byte character, a blank or a name is no such
// character, and then "/" is taken.
DateSettings SettingsOf(const std::vector<Piece>& pieces)
{
    DateSettings result;
    auto isField = [](const Piece& piece) { return piece.field != Field::None; };
    auto first = std::find_if(pieces.begin(), pieces.end(), isField);
    if (first == pieces.end())
        return result;
    result.Order = OrderOf(first->field);
    for (auto piece = first; piece != pieces.end(); ++piece) {
        if (isField(*piece))
            continue;
        if (std::find_if(piece, pieces.end(), isField) == pieces.end())
            break;
        if (piece->literal && IsPlainSeparator(piece->byte))
            result.Separator = piece->byte;
        break;
    }
    return result;
}

} // namespace

DateSettings DateSettingsFromPicture(const std::string& picture)
{
    if (picture.find('%') != std::string::npos)
        return SettingsOf(StrftimePieces(picture));
    return SettingsOf(LetterPieces(picture));
}

DateSettings ReadHostDateSettings()
{
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return DateSettingsFromPicture("%m/%d/%y");
    std::string picture = ::nl_langinfo_l(D_FMT, locale);
    ::freelocale(locale);
    return DateSettingsFromPicture(picture);
}

char ReadHostDecimalSeparator()
{
    locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char* radix = ::nl_langinfo_l(RADIXCHAR, locale);
    char separator = radix && radix[0] ? radix[0] : '.';
    ::freelocale(locale);
    return separator;
}
