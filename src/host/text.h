// Stored strings are byte strings of at most 255 bytes. An event message is
// kept as Windows-1252 bytes where that code page holds it, so that such
// files stay as Dayspur for Windows writes them, and as UTF-8 where it holds
// a character that Windows-1252 has no form for. A message read is taken as
// UTF-8 when its bytes are well-formed UTF-8 with at least one multi-byte
// sequence, else as Windows-1252. Texts made from messages (a reminder, a
// failure naming a line of a file) follow the same rule; they become Unicode
// only where they meet the screen or a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t MaxStringLength = 255;

// The first 255 bytes, or fewer for a text read as UTF-8, so that it ends on
// a character's boundary.
std::string CutToLimit(std::string_view text);
// Appends as much of piece as still fits in 255 bytes, a piece read as UTF-8
// cut on a character's boundary.
void AppendCut(std::string& text, std::string_view piece);

// Integer text: leading spaces, an optional sign, then decimal digits within
// the signed 32-bit range or "$" and up to 32 bits of hexadecimal digits, and
// nothing after. No value when the text is anything else.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// The value of a hexadecimal digit (0-9, A-F, a-f), or -1 for any other
// character.
int HexDigit(char c);

// Whether stored bytes are read as UTF-8: well-formed, with at least one
// multi-byte sequence.
bool ReadsAsUtf8(std::string_view bytes);
// A stored message (or a text made from one) as UTF-8, by the reading rule.
std::string MessageToUtf8(std::string_view stored);
// The message stored for UTF-8 text, at most 255 bytes: Windows-1252 bytes
// where they hold the text and read back as that text, else UTF-8 cut on a
// character's boundary. Each byte that is no well-formed UTF-8 becomes "?".
std::string MessageFromUtf8(std::string_view utf8);
// For a terminal or any other one-line display: a stored message by the
// reading rule, with every control character as "?".
std::string MessageToTerminalText(std::string_view stored);

// The length of the well-formed UTF-8 sequence at text[at], with its code
// point in c, or 0 when the byte there starts none. The second byte's range
// depends on the first, which rules out overlong forms, the surrogates and
// everything above U+10FFFF; the later bytes are plain continuation bytes.
std::size_t DecodeSequence(std::string_view text, std::size_t at, char32_t& c);
// C0 and C1 controls and DEL.
bool IsControl(char32_t c);

std::string Win1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 form become "?", and so does each byte
// that does not start a well-formed, shortest-form UTF-8 sequence (an
// overlong form, a surrogate, a code point above U+10FFFF, a cut sequence).
std::string Utf8ToWin1252(std::string_view utf8);
// For a terminal: a file-system path (bytes, shown as UTF-8) with every
// control character and every byte that is no well-formed UTF-8 as "?", so a
// file name can never move the cursor, recolour or retitle the terminal, or
// begin a line of its own.
std::string Utf8ToTerminalText(std::string_view utf8);
