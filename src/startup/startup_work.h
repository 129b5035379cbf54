// The program-wide state and the start-up work that fills it: read the
// settings (or take the defaults), load and test every listed file, load the
// current event file. A failing step is reported and the work goes on. The
// window adds its own steps after these.
#pragma once

#include "settings/settings.h"

#include <functional>
#include <string>

struct ProgramState {
    // What the settings file holds: the current event file, the reminder
    // settings and the files to test. The member shares its type's name, so
    // the type is named from the global scope.
    ::Settings Settings;
    EventTable Events;
    std::int16_t CurEvent = 0;
    bool Modified = false;
    // The settings file could not be read at start-up; the close leaves it as
    // it is, so a hand-edited file never loses its list.
    bool KeepSettingsFile = false;
};

// A failure of the start-up work with the path of the file it belongs to (the
// settings file, a listed file or the current event file), or an empty path
// for a failure that belongs to no file.
using ReportFailure = std::function<void(const std::string& path, const std::string& message)>;

// Reads the settings file into state, or leaves the defaults there when the
// file is missing or cannot be read (reported). Returns whether the listed
// files and the current event file are to be read.
bool ReadSettingsForStart(ProgramState& state, const std::string& settingsPath, const ReportFailure& report);

class OnceRun;

// Afterwards CurEvent is 1, whichever way the work went. Given a start with
// --once, each listed file is tested through it, against its day.
void RunStartupWork(ProgramState& state, const std::string& settingsPath, const ShowReminder& show,
                    const ReportFailure& report, OnceRun* once = nullptr);

// The close: writes the settings file (unless it is to be kept) and releases
// the event records, also when the write fails.
void RunCloseWork(ProgramState& state, const std::string& settingsPath);
