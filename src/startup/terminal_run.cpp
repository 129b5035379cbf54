#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"

#include <ostream>
#include <string_view>
#include <utility>

namespace {

// The length of the UTF-8 sequence at the start of bytes and its character,
// or 0 when the bytes there are no UTF-8 (a stray byte, an overlong form, a
// surrogate, beyond U+10FFFF).
std::size_t Utf8Sequence(std::string_view bytes, char32_t& character)
{
    auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    character = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < Least[length] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return 0;
    return length;
}

// A path is the file system's bytes, shown decoded as UTF-8. A control
// character (C0, DEL or C1) or a byte that is no UTF-8 prints as "?", so a
// file name can never move the cursor, recolour or retitle the terminal, or
// begin a line of its own.
std::string PathToTerminalText(std::string_view path)
{
    std::string text;
    while (!path.empty()) {
        char32_t character = 0;
        std::size_t length = Utf8Sequence(path, character);
        bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
        if (length == 0 || control) {
            text += '?';
            path.remove_prefix(length == 0 ? 1 : length);
            continue;
        }
        text.append(path.substr(0, length));
        path.remove_prefix(length);
    }
    return text;
}

} // namespace

int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err,
                    const SendReminder& desktop)
{
    ProgramState state;
    bool failed = false;
    ShowReminder show = [&out](const std::string& text) { out << Win1252ToTerminalText(text) << '\n'; };
    if (desktop) {
        // The note on standard error comes after the lines already written.
        show = ShowOnDesktop(
            [&out, &desktop](const std::string& text) {
                out.flush();
                return desktop(text);
            },
            std::move(show), err, "on standard output");
    }
    RunStartupWork(
        state, settingsPath, show,
        // The command line's convention: the program, the file when the
        // failure belongs to one, then the system's message.
        [&](const std::string& path, const std::string& message) {
            failed = true;
            out.flush();
            err << "dayspur: ";
            if (!path.empty())
                err << PathToTerminalText(path) << ": ";
            err << Win1252ToTerminalText(message) << ".\n";
            err.flush();
        });
    out.flush();
    return failed ? 1 : 0;
}
