/*
 * Runs the start-up work with callbacks that write reminders to out and failures to err, and turns
 * any reported failure into exit status 1.
 */
#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"
#include "startup/terminal_failure.h"

#include <ostream>
#include <utility>

int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err,
                    const SendReminders& desktop)
{
    ProgramState state;
    bool failed = false;
    ShowReminder show = [&out](const std::string& text) { out << MessageToTerminalText(text) << '\n'; };
    // Given the desktop, the reminders are gathered and handed to it once
    // the work is done.
    DesktopReminders toDesktop(desktop, show, err, "on standard output");
    RunStartupWork(
        state, settingsPath, desktop ? toDesktop.Gather() : show,
        [&](const std::string& path, const std::string& message) {
            failed = true;
            // Puts the reminders so far ahead of the failure when both streams share a terminal.
            out.flush();
            ReportTerminalFailure(err, path, MessageToUtf8(message));
        });
    out.flush();
    if (desktop) {
        toDesktop.Send();
        // Reminders the desktop did not take were written to out by show.
        out.flush();
    }
    return failed ? 1 : 0;
}
