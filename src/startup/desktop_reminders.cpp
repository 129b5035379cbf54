#include "startup/desktop_reminders.h"

#include "startup/terminal_failure.h"

#include <memory>
#include <ostream>

ShowReminder ShowOnDesktop(SendReminder send, ShowReminder fallback, std::ostream& err, std::string instead)
{
    // The reminder run copies the callback it is given, so the state that a
    // refusal leaves behind is shared by every copy.
    auto refused = std::make_shared<bool>(false);
    return [send = std::move(send), fallback = std::move(fallback), &err, instead = std::move(instead),
            refused](const std::string& text) {
        if (!*refused) {
            std::string why = send(text);
            if (why.empty())
                return;
            *refused = true;
            ReportTerminalFailure(err, "", "no desktop notification service answers (" + why
                                                 + "); the reminders are shown " + instead);
        }
        fallback(text);
    };
}
