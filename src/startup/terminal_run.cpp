#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"
#include "startup/terminal_failure.h"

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
        [&](const std::string& path, const std::string& message) {
            failed = true;
            out.flush();
            ReportTerminalFailure(err, path, Win1252ToTerminalText(message));
        });
    out.flush();
    return failed ? 1 : 0;
}
