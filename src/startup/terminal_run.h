// "dayspur test" where no display can be opened: the start-up work with each
// reminder as a line on standard output and each failure on standard error.
#pragma once

#include "startup/desktop_reminders.h"

#include <iosfwd>
#include <string>

// Returns the exit status: 0, or 1 when a failure was reported or when out or
// err could not be written (then also said on err, where it can be). Given a way
// to the desktop, the reminders go there once the work is done, and those it
// does not take become lines.
int RunTerminalTest(const std::string& settingsPath, std::ostream& out, std::ostream& err,
                    const SendReminders& desktop = {});
