// The command word "list": what is coming, in the terminal.
#pragma once
#include "host/text_out.h"

#include <string>
#include <vector>

// "dayspur list [--days N]": words are the command's words after "list".
// Prints one line a day's anniversary, "YYYY-MM-DD MESSAGE (N)", on out,
// and each failure on err as the terminal test does. Returns the exit
// status: 0; 1 when a failure was reported; 2 for a misuse of the command,
// with the message and a usage line on err.
int RunUpcomingList(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out, TextOut& err);
