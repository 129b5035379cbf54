#include "startup/startup_work.h"

#include "contacts/listed_file.h"
#include "host/failure.h"
#include "host/paths.h"
#include "once/once_run.h"
#include "places/settings_path.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

// The report of a failure that belongs to the file at path.
std::function<void(const std::string&)> ReportFor(const ReportFailure& report, const std::string& path)
{
    return [&report, path](const std::string& message) { report(path, message); };
}

// Reads the settings file into state, or leaves the defaults there when the
// file is missing or cannot be read. Returns whether the listed files and the
// current event file are to be loaded.
bool ReadStartupSettings(ProgramState& state, const std::string& settingsPath, const ReportFailure& report,
                         ListedFiles listed = ListedFiles::Found)
{
    state.Settings = DefaultSettings();
    // A settings file in a place that is not the person's own is neither
    // read nor, at the close, written.
    if (!RunGuarded([&] { CheckSettingsPlace(settingsPath, StandardError()); }, ReportFor(report, settingsPath))) {
        state.KeepSettingsFile = true;
        return false;
    }
    // The file is looked up once: what is found is opened.
    struct stat found { };
    if (!FileFound(settingsPath, found))
        return false;
    // Read into a fresh value, so a file that fails part-way leaves none of
    // its lines behind.
    Settings read;
    if (!RunGuarded([&] { ReadSettings(settingsPath, found, read, listed); }, ReportFor(report, settingsPath))) {
        state.KeepSettingsFile = true;
        return false;
    }
    state.Settings = read;
    return true;
}

} // namespace

bool ReadSettingsForStart(ProgramState& state, const std::string& settingsPath, const ReportFailure& report)
{
    return ReadStartupSettings(state, settingsPath, report);
}

void RunStartupWork(ProgramState& state, const std::string& settingsPath, const ShowReminder& show,
                    const ReportFailure& report, OnceRun* once)
{
    state.Events.Clear();
    if (ReadStartupSettings(state, settingsPath, report, ListedFiles::AsListed)) {
        // The clock is read once, at the first file tested, and every file
        // is tested against that day, also when midnight passes during the
        // start-up. A file that cannot be loaded is reported and not tested;
        // the listed files are only tested, so none of them needs the table
        // back after a failure. The current event file is loaded as Open
        // loads one, leaving the table as it was when it fails. A listed
        // file that is not found is left out of the list without a word, as
        // the settings reader leaves it out elsewhere; the look-up is the one
        // the load makes before it opens the file.
        std::optional<ReminderRun> run;
        std::vector<std::string> found;
        for (std::string& name : state.Settings.FilesToTest) {
            bool there = true;
            auto test = [&](const EventTable& table) {
                RunGuarded(
                    [&] {
                        if (once)
                            return once->Test(name, table, state.Settings, show);
                        if (!run)
                            run.emplace(state.Settings, ReadToday());
                        run->Test(table, show);
                    },
                    ReportFor(report, {}));
            };
            RunGuarded([&] { there = TestListedFile(state.Events, name, test); }, ReportFor(report, name));
            if (there)
                found.push_back(std::move(name));
        }
        state.Settings.FilesToTest = std::move(found);

        const std::string current = state.Settings.EventFileName;
        if (!RunGuarded([&] { OpenEventFile(state.Events, current); }, ReportFor(report, current)))
            state.Settings.EventFileName.clear();
    }
    state.CurEvent = 1;
}

void RunCloseWork(ProgramState& state, const std::string& settingsPath)
{
    struct ReleaseRecords {
        EventTable& Events;
        ~ReleaseRecords() { Events.Clear(); }
    } release {state.Events};
    if (!state.KeepSettingsFile)
        WriteSettings(settingsPath, state.Settings);
}
