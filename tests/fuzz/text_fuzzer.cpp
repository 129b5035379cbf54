// The text conversions from any bytes, checked against the C library's
// iconv: Windows-1252 to UTF-8 gives well-formed UTF-8 and comes back byte
// for byte; UTF-8 to Windows-1252 turns each well-formed sequence into its
// character (or "?") and each other byte into one "?"; a stored message is
// read as UTF-8 exactly when it is well-formed UTF-8 beyond ASCII, and a
// message read and written again keeps its bytes; the terminal text is
// well-formed UTF-8 with no control character.
#include "fuzz_support.h"
#include "host/text.h"

#include <array>
#include <cstdint>
#include <iconv.h>
#include <map>

namespace {

// The converters stay open for the whole run and are closed at its end.
class Converters {
public:
    ~Converters()
    {
        for (auto& [from, converter] : open_)
            ::iconv_close(converter);
    }
    iconv_t operator()(const char* from)
    {
        auto [at, made] = open_.try_emplace(from, nullptr);
        if (made)
            at->second = ::iconv_open("UTF-32LE", from);
        FUZZ_CHECK(at->second != reinterpret_cast<iconv_t>(-1));
        return at->second;
    }

private:
    std::map<std::string, iconv_t> open_;
};

iconv_t Converter(const char* from)
{
    static Converters converters;
    return converters(from);
}

// The one code point that bytes encode in from, if they encode exactly one.
std::optional<char32_t> OneCodePoint(const char* from, std::string_view bytes)
{
    iconv_t converter = Converter(from);
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes);
    char* inAt = in.data();
    std::size_t inLeft = in.size();
    std::array<char32_t, 2> out {};
    char* outAt = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = sizeof out;
    if (::iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0
        || outLeft != sizeof out - sizeof(char32_t))
        return std::nullopt;
    return out[0];
}

// The code point of each Windows-1252 byte; the five bytes the code page
// leaves out keep their C1 code points.
const std::array<char32_t, 256>& Windows1252()
{
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> points {};
        for (int b = 0; b < 256; ++b)
            points[b] = OneCodePoint("WINDOWS-1252", std::string(1, static_cast<char>(b))).value_or(b);
        return points;
    }();
    return table;
}

// Written out here rather than borrowed from the program, so the expected bytes are not the code under test.
std::string Utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The code points of UTF-8 text, iconv deciding at each byte which
// sequence starts there; a byte that starts none is nullopt.
std::vector<std::optional<char32_t>> Decoded(std::string_view text)
{
    std::vector<std::optional<char32_t>> points;
    for (std::size_t i = 0; i < text.size();) {
        std::optional<char32_t> point;
        std::size_t length = 1;
        for (; length <= 4 && i + length <= text.size(); ++length)
            if ((point = OneCodePoint("UTF-8", text.substr(i, length))))
                break;
        points.push_back(point);
        i += point ? length : 1;
    }
    return points;
}

bool WellFormed(std::string_view text)
{
    for (const std::optional<char32_t>& point : Decoded(text))
        if (!point)
            return false;
    return true;
}

// The control characters as the terminal rule names them, written out here
// so that the fuzzer does not take the rule from the code it checks.
bool ControlByTheRule(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto& table = Windows1252();

    const std::string utf8 = Win1252ToUtf8(bytes);
    std::string expectedUtf8, expectedTerminal;
    for (unsigned char b : bytes) {
        expectedUtf8 += Utf8Of(table[b]);
        expectedTerminal += ControlByTheRule(table[b]) ? "?" : Utf8Of(table[b]);
    }
    FUZZ_CHECK(utf8 == expectedUtf8);
    FUZZ_CHECK(WellFormed(utf8));
    FUZZ_CHECK(Utf8ToWin1252(utf8) == bytes);

    // The bytes as a stored message: UTF-8 when iconv finds them well-formed
    // with a character beyond ASCII, else Windows-1252.
    const auto asUtf8 = Decoded(bytes);
    bool wellFormed = true, beyondAscii = false;
    for (const std::optional<char32_t>& point : asUtf8) {
        wellFormed = wellFormed && point.has_value();
        beyondAscii = beyondAscii || (point && *point >= 0x80);
    }
    const bool readsAsUtf8 = wellFormed && beyondAscii;
    FUZZ_CHECK(ReadsAsUtf8(bytes) == readsAsUtf8);
    const std::string message = MessageToUtf8(bytes);
    FUZZ_CHECK(message == (readsAsUtf8 ? std::string(bytes) : expectedUtf8));
    const std::string terminal = MessageToTerminalText(bytes);
    const auto points = Decoded(terminal);
    if (!readsAsUtf8) {
        FUZZ_CHECK(terminal == expectedTerminal);
        FUZZ_CHECK(points.size() == bytes.size());
    }
    for (const std::optional<char32_t>& point : points)
        FUZZ_CHECK(point && !ControlByTheRule(*point));

    // Written again, a message that fits gives back its bytes, unless it is
    // UTF-8 that Windows-1252 could have held (another program wrote it so):
    // then the text is the same. Whatever the text, what is written is at
    // most 255 bytes, reads as a start of that text, and is written again
    // byte for byte.
    const std::string stored = MessageFromUtf8(message);
    FUZZ_CHECK(stored.size() <= MaxStringLength);
    FUZZ_CHECK(MessageFromUtf8(MessageToUtf8(stored)) == stored);
    const std::string storedText = MessageToUtf8(stored);
    FUZZ_CHECK(message.compare(0, storedText.size(), storedText) == 0);
    if (bytes.size() <= MaxStringLength) {
        FUZZ_CHECK(storedText == message);
        bool windowsCouldHold = readsAsUtf8;
        for (const std::optional<char32_t>& point : asUtf8)
            if (windowsCouldHold && point) {
                bool held = false;
                for (int b = 0; b < 256 && !held; ++b)
                    held = table[b] == *point;
                windowsCouldHold = held;
            }
        if (!windowsCouldHold)
            FUZZ_CHECK(stored == bytes);
    }
    // Any bytes taken as typed UTF-8 text.
    const std::string typed = MessageFromUtf8(bytes);
    FUZZ_CHECK(typed.size() <= MaxStringLength);
    FUZZ_CHECK(MessageFromUtf8(MessageToUtf8(typed)) == typed);

    // The bytes read as UTF-8.
    std::string expectedBytes;
    for (const std::optional<char32_t>& point : Decoded(bytes)) {
        char byte = '?';
        if (point)
            for (int b = 0; b < 256; ++b)
                if (table[b] == *point)
                    byte = static_cast<char>(b);
        expectedBytes += byte;
    }
    const std::string single = Utf8ToWin1252(bytes);
    FUZZ_CHECK(single == expectedBytes);
    FUZZ_CHECK(Utf8ToWin1252(Win1252ToUtf8(single)) == single);
    return 0;
}
