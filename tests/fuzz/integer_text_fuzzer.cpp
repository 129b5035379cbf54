// Integer text from any bytes, compared with the grammar read another way:
// leading spaces, an optional sign, then decimal digits within the signed
// 32-bit range, or "$" and hexadecimal digits that fit in 32 bits. A value
// read writes as text that reads back to it.
#include "fuzz_support.h"
#include "host/text.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace {

std::optional<std::int32_t> Grammar(std::string_view text)
{
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const bool hexadecimal = !text.empty() && text[0] == '$';
    if (hexadecimal)
        text.remove_prefix(1);
    const char* digits = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(digits) != std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (text.size() > (hexadecimal ? 8u : 10u))
        return std::nullopt;
    std::uint64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, hexadecimal ? 16 : 10);
    if (hexadecimal) {
        auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (value > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value = ParseIntegerText(text);
    FUZZ_CHECK(value == Grammar(text));
    FUZZ_CHECK(ParseIntegerText(" " + text) == value);
    FUZZ_CHECK(!ParseIntegerText(text + " "));
    if (value)
        FUZZ_CHECK(ParseIntegerText(std::to_string(*value)) == value);
    return 0;
}
