#include "startup/terminal_run.h"

#include "host/text.h"
#include "startup/startup_work.h"

#include <ostream>

int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err)
{
    ProgramState state;
    bool failed = false;
    RunStartupWork(
        state, settingsPath,
        [&out](const std::string& text) { out << Win1252ToTerminalText(text) << '\n'; },
        [&](const std::string& message) {
            failed = true;
            out.flush();
            err << Win1252ToTerminalText(message) << ".\n";
            err.flush();
        });
    out.flush();
    return failed ? 1 : 0;
}
