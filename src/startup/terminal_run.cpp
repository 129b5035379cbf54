#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"

#include <ostream>
#include <utility>

int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err,
                    const SendReminders& desktop)
{
    ProgramState state;
    bool failed = false;
    ShowReminder show = [&out](const std::string& text) { out << Win1252ToTerminalText(text) << '\n'; };
    // Given the desktop, the reminders are gathered and handed to it once
    // the work is done.
    DesktopReminders toDesktop(desktop, show, err, "on standard output");
    RunStartupWork(
        state, settingsPath, desktop ? toDesktop.Gather() : show,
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
    if (desktop) {
        toDesktop.Send();
        out.flush();
    }
    // Lines that never arrived (a closed descriptor, a full disk, a reader
    // gone) are no success.
    if (!out) {
        failed = true;
        err << "dayspur: the reminders could not be written to standard output.\n";
        err.flush();
    }
    return failed || !err ? 1 : 0;
}
