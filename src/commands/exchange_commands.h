// The terminal's commands for other programs' files:
//   dayspur import FILE EVENTFILE   appends FILE's events to EVENTFILE, or
//                                   makes it, and prints the count line
//   dayspur export EVENTFILE FILE   writes FILE as iCalendar (.ics) or CSV
//                                   (.csv), by its ending
// An EVENTFILE without an ending gets ".evt", and an import puts it on Files
// to Test (in the settings file at settingsPath) when it is not there yet.
// A failure is a line "dayspur: PATH: Message." on standard error, exit
// status 1, and the event file stays as it was; a misuse (a word missing or
// too many, an export to another ending, a contacts or calendar file where
// the event file belongs) prints a usage line and exits 2, changing nothing.
#pragma once

#include "commands/command_line.h"
#include "host/text_out.h"

#include <string>
#include <vector>

// words are the command line's words after the program's name, the command
// word ("import" or "export") first.
int RunExchangeCommand(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out,
                       TextOut& err);
// The same from the command line, whose file names are taken as they were
// given, blanks and all.
int RunExchangeCommand(const CommandLine& command, const std::string& settingsPath, TextOut& out, TextOut& err);

bool IsExchangeCommand(const std::string& word);
