// Where the record of the reminders shown by --once runs lies.
#pragma once
#include <string>

// Where the record lies. The installed program keeps it with the person's
// state, $XDG_STATE_HOME/dayspur/shown (by default ~/.local/state/dayspur/);
// stateHome and home are the values of XDG_STATE_HOME and HOME, null when
// unset, and a stateHome that is empty or not an absolute path counts as
// unset. Any other copy keeps "dayspur.shown" beside its settings file.
std::string ShownRecordPathFor(bool installed, const std::string& settingsPath, const char* stateHome,
                               const char* home);

// The record's path for the settings file at settingsPath, with this
// process's environment; empty when the installed program finds no home.
std::string ShownRecordPath(const std::string& settingsPath);
