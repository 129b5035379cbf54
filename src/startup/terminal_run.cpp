#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"

#include <ostream>
#include <utility>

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
                err << Utf8ToTerminalText(path) << ": ";
            err << Win1252ToTerminalText(message) << ".\n";
            err.flush();
        });
    out.flush();
    return failed ? 1 : 0;
}
