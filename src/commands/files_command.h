// The command word "files": Files to Test from a terminal.
//   dayspur files                  prints the list, one path a line
//   dayspur files add PATH...      adds each path that is there (an event
//                                  file, a vCard file or a folder of them)
//   dayspur files remove PATH...   takes each path out
// The settings file is written at once, under the window's lock; where an
// open window holds it, nothing is written and the window is the place to
// change the list.
#pragma once

#include "host/text_out.h"

#include <string>
#include <vector>

// words are the command's words after "files". Returns the exit status: 0;
// 1 when a path could not be added or removed, the settings could not be
// read or written, or a window is open; 2 for a misuse, with a usage line.
int RunFilesCommand(const std::vector<std::string>& words, const std::string& settingsPath, TextOut& out, TextOut& err);

// Puts the file at path (absolute, as AbsoluteListedPath makes it) on Files
// to Test, under the window's lock, unless it is listed already. Nothing is
// written where an open window holds the settings, or where they cannot be
// read (reported on err).
enum class Listing { Added, AlreadyListed, WindowOpen, Failed };
Listing ListFileToTest(const std::string& path, const std::string& settingsPath, TextOut& err);

// path as an absolute path: relative to the working folder, with "." and
// ".." taken out as written (links are not followed) and no "/" at its end.
std::string AbsoluteListedPath(const std::string& path);
