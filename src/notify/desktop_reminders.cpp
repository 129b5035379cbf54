/*
 * Collects a run's reminders in a shared list, hands them over in one call, and shows through the
 * fallback those that were not taken. The callbacks from Gather have to run before Send, which
 * takes whatever the list holds at that moment.
 */
#include "notify/desktop_reminders.h"

#include "host/terminal_failure.h"
#include "host/translate.h"

#include <algorithm>
#include <memory>
#include <utility>

DesktopReminders::DesktopReminders(SendReminders send, ShowReminder fallback, TextOut& err, const char* instead)
    : send_(std::move(send)),
      fallback_(std::move(fallback)),
      err_(err),
      instead_(instead),
      gathered_(std::make_shared<std::vector<std::string>>())
{
}

ShowReminder DesktopReminders::Gather()
{
    // The reminder run copies the callback it is given, so every copy adds
    // to the one list.
    return [gathered = gathered_](const std::string& text) { gathered->push_back(text); };
}

DesktopOutcome DesktopReminders::Send(const std::vector<DesktopNotices>& close)
{
    std::vector<std::string> texts;
    // The swap empties the list that the gathering callbacks share, so another Send does not
    // repeat these reminders.
    texts.swap(*gathered_);
    DesktopOutcome outcome;
    if (texts.empty() && close.empty())
        return outcome;
    DesktopAnswer answer = send_(texts, close);
    outcome.Shown = std::move(answer.Shown);
    outcome.Unclosed = std::move(answer.Unclosed);
    // The cap keeps the loop below inside the flags. With 5 texts and 2 taken, flags 0 and 1 are
    // set and texts 2 to 4 go to the fallback.
    const std::size_t taken = std::min(answer.Taken, texts.size());
    outcome.Taken.assign(texts.size(), false);
    for (std::size_t i = 0; i < taken; ++i)
        outcome.Taken[i] = true;
    if (taken < texts.size()) {
        ReportTerminalFailure(err_, "",
                              // TRANSLATORS: the reason, then where the reminders
                              // are shown: "in boxes" or "on standard output".
                              Filled(Tr("no desktop notification service answers (%s); the reminders are shown %s"),
                                     {answer.Why.empty() ? Tr("no reason given") : answer.Why, Tr(instead_)}));
        for (std::size_t i = taken; i < texts.size(); ++i)
            fallback_(texts[i]);
    }
    return outcome;
}
