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

// Notifications on the desktop: the service that showed them, as the bus
// tells it (the bus's id and the service's unique name there, so that a
// service started anew, which may have given the same numbers to other
// programs' notifications, is never asked to close them), and the ids it
// gave them.
struct DesktopNotices {
    std::string Service;
    std::vector<std::uint32_t> Ids;
    bool operator==(const DesktopNotices&) const = default;
};

// What the desktop made of the reminders handed to it: the first Taken of
// them reached it; the rest did not, for the reason Why, in a few words for
// a person (empty when all were taken). Shown holds the notifications that
// carry the taken ones, by which they can be closed later; Unclosed those of
// the notifications to close that the service could not be asked to close
// (no bus, no service), which are still on the desktop.
struct DesktopAnswer {
    std::size_t Taken = 0;
    std::string Why;
    DesktopNotices Shown = {};
    std::vector<DesktopNotices> Unclosed = {};
};

// Asks the desktop to close the notifications of close that its service
// showed (those of another service are gone with it), and only then hands
// it the reminder texts (Windows-1252 bytes), in order; all of it within
// one bound for the run.
using SendReminders
    = std::function<DesktopAnswer(const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close)>;

// What came of handing a run's reminders to the desktop.
struct DesktopOutcome {
    // For each reminder gathered, whether the desktop took it.
    std::vector<bool> Taken;
    // The notifications that carry them.
    DesktopNotices Shown;
    // The earlier notifications that could not be closed.
    std::vector<DesktopNotices> Unclosed;
};

// The reminders of one run on their way to the desktop.
class DesktopReminders {
public:
    // Those the desktop does not take go to fallback, and one line to err
    // names the reason and where they are shown instead (for example "in
    // boxes").
    // instead is looked up in the catalogue only when the line is written,
    // so that a run with nothing to send looks up no text.
    DesktopReminders(SendReminders send, ShowReminder fallback, TextOut& err, const char* instead);

    // Gathers each reminder of the run; copies gather into the same list.
    ShowReminder Gather();

    // Closes the earlier notifications of close, then hands what was
    // gathered to the desktop and shows the rest through the fallback. With
    // nothing gathered and nothing to close the desktop is not asked. The
    // list is empty afterwards.
    DesktopOutcome Send(const std::vector<DesktopNotices>& close = {});

private:
    SendReminders send_;
    ShowReminder fallback_;
    TextOut& err_;
    const char* instead_;
    std::shared_ptr<std::vector<std::string>> gathered_;
};
