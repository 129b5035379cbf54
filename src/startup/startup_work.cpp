#include "startup/startup_work.h"

#include "host/failure.h"
#include "host/paths.h"

void RunStartupWork(ProgramState& state, const std::string& settingsPath, const ShowReminder& show,
                    const ReportFailure& report)
{
    state.Events.Clear();
    state.FilesToTest.clear();
    Settings& settings = state;
    if (!FileFound(settingsPath)) {
        settings = DefaultSettings();
        return;
    }

    Settings read;
    if (!RunGuarded([&] { ReadSettings(settingsPath, read); }, report)) {
        settings = DefaultSettings();
        state.KeepSettingsFile = true;
        state.CurEvent = 1;
        return;
    }
    settings = read;

    // A file that cannot be loaded is reported and not tested; the table then
    // still holds the file before it, which is not tested again.
    for (const std::string& name : std::vector<std::string>(state.FilesToTest))
        RunGuarded([&] {
            OpenEventFile(state.Events, name);
            RunReminders(state.Events, state, show);
        }, report);

    if (!RunGuarded([&] { OpenEventFile(state.Events, state.EventFileName); }, report))
        state.EventFileName.clear();
    state.CurEvent = 1;
}

void RunCloseWork(ProgramState& state, const std::string& settingsPath)
{
    struct ReleaseRecords {
        EventTable& Events;
        ~ReleaseRecords() { Events.Clear(); }
    } release {state.Events};
    if (!state.KeepSettingsFile)
        WriteSettings(settingsPath, state);
}
