// The settings file "dayspur.dat" (where it lies: settings_path.h): text
// lines ended by CR LF holding the current event file, the two day counts,
// the three reminder switches and then the files to test, one a line.
#pragma once

#include "reminders/reminder_run.h"

#include <string>
#include <sys/stat.h>
#include <vector>

struct Settings : ReminderSettings {
    std::string EventFileName;
    std::vector<std::string> FilesToTest;
};

// No settings file: same-day reminders on, both windows 3 days.
Settings DefaultSettings();

// Which listed files ReadSettings appends: those that exist (FileFound), or
// every line as it stands, for a reader that looks each file up as it loads
// it (LoadListedFileToTest) and leaves out those it does not find.
enum class ListedFiles { Found, AsListed };

// Reads the file into settings, each value as soon as its line is read, and
// appends the listed files. Fails with the file-system message or
// "'<line>' is not a valid integer value" for line 2 or 3.
void ReadSettings(const std::string& path, Settings& settings, ListedFiles listed = ListedFiles::Found);
// The same for a file already found (FileFound) with that status, which is
// then not looked up again before it is opened.
void ReadSettings(const std::string& path, const struct stat& found, Settings& settings, ListedFiles listed);

void WriteSettings(const std::string& path, const Settings& settings);
std::string EncodeSettings(const Settings& settings);
