// Where the record of the reminders shown by --once runs lies.
#pragma once
#include "host/text_out.h"

#include <optional>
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

// Whether path is the installed program's record for this person.
bool PersonsShownRecord(const std::string& path);

// Called before the record at path is used: the person's record lies in a
// folder of their own (checked as the settings folder is, and made private
// when others may write it, with one line on err), and the record and its
// lock file (path + ".lock") must be the person's, wherever they lie.
// Returns the path of the first that is not, with the file system's
// message ("File access denied"); nothing when all are.
struct PlaceFault {
    std::string Path;
    std::string Message;
};
std::optional<PlaceFault> ShownRecordPlaceFault(const std::string& path, TextOut& err);
