// Reminders handed to the desktop's notification service instead of being
// shown by the program itself. This part knows nothing of the service: it is
// given a way to send one reminder, and falls back to the ordinary way of
// showing reminders from the first one the desktop does not take.
#pragma once

#include "reminders/reminder_run.h"

#include <functional>
#include <iosfwd>
#include <string>

// Hands one reminder text (Windows-1252 bytes) to the desktop. Returns an
// empty text when the desktop took it, otherwise why it did not, in a few
// words for a person.
using SendReminder = std::function<std::string(const std::string& text)>;

// Each reminder goes to send while send takes them. The first one it refuses
// is shown through fallback, and so is every later one, without asking send
// again: a service that failed once is not waited for at every reminder.
// At that first refusal one line goes to err, naming the reason and where
// the reminders go instead (for example "in boxes").
ShowReminder ShowOnDesktop(SendReminder send, ShowReminder fallback, std::ostream& err, std::string instead);
