// Stored strings are byte strings of at most 255 bytes. Event messages are
// Windows-1252 bytes; they become Unicode only where they meet the screen or
// a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t MaxStringLength = 255;

std::string CutToLimit(std::string_view text);
// Appends as much of piece as still fits in 255 bytes.
void AppendCut(std::string& text, std::string_view piece);

// Integer text: leading spaces, an optional sign, then decimal digits within
// the signed 32-bit range or "$" and up to 32 bits of hexadecimal digits, and
// nothing after. No value when the text is anything else.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

std::string Win1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 form become "?", and so does each byte
// that does not start a well-formed, shortest-form UTF-8 sequence (an
// overlong form, a surrogate, a code point above U+10FFFF, a cut sequence).
std::string Utf8ToWin1252(std::string_view utf8);
// For a terminal: Windows-1252 to UTF-8 with every control character (NUL,
// escape, line ends, DEL and the C1 range) as "?".
std::string Win1252ToTerminalText(std::string_view bytes);
// For a terminal: a file-system path (bytes, shown as UTF-8) with every
// control character and every byte that is no well-formed UTF-8 as "?", so a
// file name can never move the cursor, recolour or retitle the terminal, or
// begin a line of its own.
std::string Utf8ToTerminalText(std::string_view utf8);
