// Reminders handed to the desktop's notification service instead of being
// shown by the program itself. This part knows nothing of the service: the
// reminders of a run are gathered, then handed to the desktop all at once
// (which lets it put many into one notification), and those it does not
// take are shown the ordinary way.
#pragma once

#include "host/text_out.h"

#include "reminders/reminder_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the desktop made of the reminders handed to it: the first Taken of
// them reached it; the rest did not, for the reason Why, in a few words for
// a person (empty when all were taken). Ids are the ids the desktop gave to
// the notifications it took, by which they can be closed later.
struct DesktopAnswer {
    std::size_t Taken = 0;
    std::string Why;
    std::vector<std::uint32_t> Ids = {};
};

// Hands the reminder texts (Windows-1252 bytes), in order, to the desktop.
using SendReminders = std::function<DesktopAnswer(const std::vector<std::string>& texts)>;

// The reminders of one run on their way to the desktop.
class DesktopReminders {
public:
    // Those the desktop does not take go to fallback, and one line to err
    // names the reason and where they are shown instead (for example "in
    // boxes").
    DesktopReminders(SendReminders send, ShowReminder fallback, TextOut& err, std::string instead);

    // Gathers each reminder of the run; copies gather into the same list.
    ShowReminder Gather();

    // Hands what was gathered to the desktop and shows the rest through the
    // fallback. Returns, for each reminder gathered, whether the desktop
    // took it. The list is empty afterwards.
    std::vector<bool> Send();

private:
    SendReminders send_;
    ShowReminder fallback_;
    TextOut& err_;
    std::string instead_;
    std::shared_ptr<std::vector<std::string>> gathered_;
};
