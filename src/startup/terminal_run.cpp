#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/once_run.h"
#include "startup/startup_work.h"

#include <ostream>
#include <utility>

int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err,
                    const SendReminder& desktop, const std::optional<std::string>& shownRecord)
{
    ProgramState state;
    bool failed = false;
    std::optional<OnceRun> once;
    if (shownRecord)
        once.emplace(*shownRecord, ReadToday(), err);
    // A line reached the person when it was written, unless the reminder
    // was to go to the desktop: a line written in its place may reach nobody
    // (the standard output of a login's autostart).
    auto line = [&out, &once, notified = bool(desktop)](const std::string& text) {
        out << Win1252ToTerminalText(text) << '\n';
        if (once && (notified || !out))
            once->Missed();
        else if (once)
            once->Reached();
    };
    ShowReminder show = line;
    if (desktop) {
        // The note on standard error comes after the lines already written.
        show = ShowOnDesktop(
            [&out, &desktop, &once](const std::string& text) {
                out.flush();
                std::string why = desktop(text);
                if (once && why.empty())
                    once->Reached();
                return why;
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
        },
        once ? &*once : nullptr);
    out.flush();
    if (once)
        once->Finish();
    return failed ? 1 : 0;
}
