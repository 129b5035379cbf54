/*
 * Converts between UTF-8, Windows-1252 and terminal text, cuts strings to the stored limit and
 * parses integers. DecodeSequence is the one UTF-8 decoder: ReadsAsUtf8 uses it to settle how a
 * text is read, and ForEachUtf8 to walk a text for the conversions. MessageFromUtf8 and
 * MessageToUtf8 are a pair: a message is stored as Windows-1252 only where ReadsAsUtf8 would not
 * claim the bytes, so that reading gets back what was stored.
 */
#include "host/text.h"

#include <algorithm>
#include <array>

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::int32_t> ParseIntegerText(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ')
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    if (p < text.size() && text[p] == '$') {
        ++p;
        if (p == text.size())
            return std::nullopt;
        std::uint64_t value = 0;
        for (; p < text.size(); ++p) {
            const int digit = HexDigit(text[p]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
            // Checked after each digit, so that value stays below 2^36 and cannot wrap; leading
            // zeros do not count towards the 32 bits.
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Eight hexadecimal digits fill all 32 bits, the sign bit included.
        auto bits = static_cast<std::uint32_t>(value);
        // The sign negates modulo 2^32: "$FFFFFFFF" and "-$1" both give -1.
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    if (p == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; p < text.size(); ++p) {
        char c = text[p];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 passes here because "-2147483648" is in range; without the minus it is
        // refused after the loop.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

namespace {

// Code points of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined keep their C1 code points, so every byte survives a round trip.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t DecodeByte(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return HighControls[byte - 0x80];
    return byte;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and gives 0xE2, 0x82, 0xAC, its bits split 4, 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char EncodeCodePoint(char32_t c)
{
    // 0x80 to 0x9F must go through the table: U+20AC gives byte 0x80, U+0081 stays 0x81, and
    // U+0080, which has no entry, becomes "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Walks the text: each well-formed sequence goes to character with its bytes
// and code point; each byte that starts none goes to bad, and the bytes after
// it are read afresh.
template <typename Character, typename Bad>
void ForEachUtf8(std::string_view text, Character character, Bad bad)
{
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        std::size_t length = DecodeSequence(text, i, c);
        if (length == 0) {
            bad();
            ++i;
            continue;
        }
        character(text.substr(i, length), c);
        i += length;
    }
}

} // namespace

std::size_t DecodeSequence(std::string_view text, std::size_t at, char32_t& c)
{
    // at must lie inside text, as the first byte is read before any length check.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead == 0xE0) {
        length = 3;
        low = 0xA0;
    } else if (lead == 0xED) {
        length = 3;
        // After 0xED a second byte of 0xA0 would start the surrogate U+D800, so the range ends
        // just below it.
        high = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF)
        length = 3;
    else if (lead == 0xF0) {
        length = 4;
        low = 0x90;
    } else if (lead == 0xF4) {
        length = 4;
        high = 0x8F;
    } else if (lead >= 0xF1 && lead <= 0xF3)
        length = 4;
    else
        return 0;
    // The length test comes first: it keeps byte(1) and the loop below inside the text.
    if (text.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For 0xE2 0x82
    // 0xAC, c goes 0x2, 0x82, 0x20AC.
    c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    return length;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

bool ReadsAsUtf8(std::string_view bytes)
{
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        std::size_t length = DecodeSequence(bytes, i, c);
        if (length == 0)
            return false;
        multiByte = multiByte || length > 1;
        i += length;
    }
    // Plain ASCII gives false, which changes nothing for a reader: its bytes mean the same in
    // Windows-1252.
    return multiByte;
}

namespace {

// The longest start of text within limit bytes; one read as UTF-8 ends
// before the character that would not fit.
std::string_view CutPiece(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte left out; while it is a continuation byte, the cut lies inside a
    // character and moves back. With limit 255 and a three-byte character starting at 254, end
    // goes from 255 to 254. Text not read as UTF-8 is cut at the limit itself.
    std::size_t end = limit;
    if (ReadsAsUtf8(text))
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
    return text.substr(0, end);
}

} // namespace

std::string CutToLimit(std::string_view text) { return std::string(CutPiece(text, MaxStringLength)); }

void AppendCut(std::string& text, std::string_view piece)
{
    // Without this test a text already over the limit would make the subtraction below wrap to a
    // huge number.
    if (text.size() >= MaxStringLength)
        return;
    text.append(CutPiece(piece, MaxStringLength - text.size()));
}

std::string MessageToUtf8(std::string_view stored)
{
    if (ReadsAsUtf8(stored))
        return std::string(stored);
    return Win1252ToUtf8(stored);
}

namespace {

// The Windows-1252 bytes of well-formed text, when they hold every character
// and read back as the same text (bytes that happen to form UTF-8 would not).
std::optional<std::string> NarrowForm(std::string_view text, std::size_t limit)
{
    std::string bytes;
    bool held = true;
    ForEachUtf8(
        text,
        [&](std::string_view, char32_t c) {
            char byte = EncodeCodePoint(c);
            // "?" is also EncodeCodePoint's mark for a character without a form, so only a real
            // "?" in the text may give it.
            held = held && (byte != '?' || c == U'?');
            bytes += byte;
        },
        [] {});
    if (!held)
        return std::nullopt;
    // Cut before the test, since what counts is how the bytes actually stored will be read. The
    // text U+00C3 U+00A9 would give 0xC3 0xA9, which is UTF-8 for U+00E9, so it is refused here
    // and stays UTF-8.
    bytes.resize(std::min(bytes.size(), limit));
    if (ReadsAsUtf8(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace

std::string MessageFromUtf8(std::string_view utf8)
{
    // Broken bytes are replaced first, because NarrowForm passes over them silently and needs
    // well-formed text.
    std::string text;
    text.reserve(utf8.size());
    ForEachUtf8(
        utf8, [&text](std::string_view sequence, char32_t) { text.append(sequence); }, [&text] { text += '?'; });
    if (std::optional<std::string> narrow = NarrowForm(text, MaxStringLength))
        return *narrow;
    // UTF-8, cut on a character's boundary. What is left may again be held
    // by Windows-1252 (the character it has no form for was cut off), and is
    // then stored that way, as it would be typed.
    std::string_view cut = CutPiece(text, MaxStringLength);
    if (cut.size() < text.size())
        if (std::optional<std::string> narrow = NarrowForm(cut, MaxStringLength))
            return *narrow;
    return std::string(cut);
}

std::string MessageToTerminalText(std::string_view stored) { return Utf8ToTerminalText(MessageToUtf8(stored)); }

std::string Win1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // A starting size, not a bound: byte 0x80 becomes three bytes.
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes)
        AppendUtf8(out, DecodeByte(byte));
    return out;
}

std::string Utf8ToWin1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8(
        utf8, [&out](std::string_view, char32_t c) { out += EncodeCodePoint(c); }, [&out] { out += '?'; });
    return out;
}

std::string Utf8ToTerminalText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8(
        utf8,
        [&out](std::string_view sequence, char32_t c) {
            // The code point is tested, not the single bytes, so the C1 control U+009B (0xC2 0x9B)
            // becomes one "?".
            if (IsControl(c))
                out += '?';
            else
                out.append(sequence);
        },
        [&out] { out += '?'; });
    return out;
}
