// What the program hands to its window part when it starts it in its own
// place: the window part's command line is
//   dayspur-window [--settings=PATH] [--caption=NAME] [--terminal]
//                  [--box=TEXT | --failure-box=MESSAGE]...
//                  [--once-run=MARK DAY SINCE RECORD [--once-marked=REMINDER]...]
//                  -- ARGUMENTS
// with the program's own arguments, unchanged, after "--". Given boxes, the
// window part shows them, in order, and ends: what a run of the program
// itself had for a person's eyes (the reminders that the desktop did not
// take, and the failures). With --once the reminders among them are still
// marked in the record as the run's (its mark, its day and the day its
// catch-up ran from as day serials, the record's path; each reminder in the
// record's fields), and the window part records each as shown once its box
// has been. Run by itself (under
// a debugger, say) the window part takes its arguments as the program's and
// works out the rest as the program would.
#pragma once

#include "commands/terminal_run.h"

#include <optional>
#include <string>
#include <vector>

struct Handover {
    std::string Settings = {}; // the settings path the program chose; empty: work it out
    std::string Caption = {};  // the program's file name, the caption of reminder boxes
    bool Terminal = false;     // no display: "test --notify" in the terminal
    std::vector<BoxToShow> Boxes = {};
    std::optional<OnceHandOn> Once = {};
    std::vector<std::string> Arguments = {};
};

// The window part's arguments, its own path first.
std::vector<std::string> HandoverArguments(const std::string& windowPart, const Handover& handover);

// The handover read from the window part's command line.
Handover ReadHandover(int argc, const char* const* argv);

// The arguments as execv takes them, ending in a null; they point into
// arguments, which must outlive them.
std::vector<char*> ExecArguments(const std::vector<std::string>& arguments);
