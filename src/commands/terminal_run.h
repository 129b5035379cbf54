// "dayspur test" answered by the program itself: the start-up work with each
// reminder as a line on standard output and each failure on standard error,
// or, with --notify, the reminders sent to the desktop.
#pragma once

#include "host/text_out.h"

#include "notify/desktop_reminders.h"
#include "once/once_run.h"

#include <optional>
#include <string>
#include <vector>

// A box for the window part to show once the run is over: a reminder (stored
// message bytes), or the failure box with its message.
struct BoxToShow {
    bool Failure = false;
    std::string Text;
    bool operator==(const BoxToShow&) const = default;
};

// What a run leaves for boxes shown after it: the boxes, in order, and with
// --once the reminders among them, which the record marks until their boxes
// are shown (each reminder box in order is one of Once's reminders).
struct LaterBoxes {
    std::vector<BoxToShow> Boxes;
    std::optional<OnceHandOn> Once;
};

// Returns the exit status: 0, or 1 when a failure was reported or when out or
// err could not be written (then also said on err, where it can be). Given a way
// to the desktop, the reminders go there once the work is done, and those it
// does not take become lines. Given the path of the record of reminders
// shown (--once; an empty path when there is no place for one), a reminder
// already shown today is left out and missed ones are caught up; a line
// counts as shown only where no desktop was asked for. The notes on the
// record leave the exit status as it is.
//
// Given boxes (a run on a display where boxes can be seen), every failure
// and every reminder that the desktop does not take is added there instead,
// for boxes shown afterwards; such a reminder is handed on, still marked,
// for the boxes to record when shown, and the failures leave the exit status
// 0, as in the window.
// Boxes as lines, where they cannot be shown: the reminders on out, the
// failures on err. Returns the exit status, 1 when a failure was among them
// or out or err could not be written.
int PrintBoxes(const std::vector<BoxToShow>& boxes, TextOut& out, TextOut& err);

int RunTerminalTest(const std::string& settingsPath, TextOut& out, TextOut& err, const SendReminders& desktop = {},
                    const std::optional<std::string>& shownRecord = std::nullopt, LaterBoxes* boxes = nullptr);
