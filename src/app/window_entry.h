// The one function through which the program entry hands over to the window
// part, a module of its own (see main.cpp for why). It is looked up by name,
// so it has C linkage; it returns the program's exit status. With notify the
// reminders of the start-up work go to the desktop's notification service.
#pragma once

#define DAYSPUR_WINDOW_ENTRY "DayspurRunWindow"

extern "C" {
using DayspurRunWindowFunction = int(int argc, char** argv, const char* firstArgument, bool notify);
__attribute__((visibility("default"))) DayspurRunWindowFunction DayspurRunWindow;
}
