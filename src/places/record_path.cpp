/*
 * Chooses where the record of shown reminders lies and checks, before it is used, that the place
 * is the person's own. Whether the settings path is the installed program's decides between the
 * state folder and a file beside the settings.
 */
#include "places/record_path.h"

#include "host/failure.h"
#include "host/paths.h"
#include "places/own_folder.h"
#include "places/settings_path.h"
#include "places/xdg_path.h"

#include <cstdlib>

std::string ShownRecordPathFor(bool installed, const std::string& settingsPath, const char* stateHome, const char* home)
{
    if (!installed)
        return DirectoryPart(settingsPath) + "dayspur.shown";
    return XdgPath(stateHome, home ? home : "", ".local/state", "dayspur/shown");
}

std::string ShownRecordPath(const std::string& settingsPath)
{
    const std::string home = HomeFolder();
    return ShownRecordPathFor(PersonsSettingsFile(settingsPath), settingsPath, std::getenv("XDG_STATE_HOME"),
                              home.empty() ? nullptr : home.c_str());
}

bool PersonsShownRecord(const std::string& path)
{
    const std::string home = HomeFolder();
    // With no home and no usable XDG_STATE_HOME the path built here is empty, and an empty path
    // must not match it.
    return !path.empty()
           && path
                  == ShownRecordPathFor(true, {}, std::getenv("XDG_STATE_HOME"), home.empty() ? nullptr : home.c_str());
}

std::optional<PlaceFault> ShownRecordPlaceFault(const std::string& path, TextOut& err)
{
    // Follows the checks, so that the handler names the file that failed; a folder's failure is
    // put down to the record.
    std::string checked = path;
    try {
        if (PersonsShownRecord(path))
            CheckOwnFolder(DirectoryPart(path), path, err);
        CheckOwnFile(path);
        checked = path + ".lock";
        CheckOwnFile(checked);
    } catch (const Failure& failure) {
        return PlaceFault {checked, failure.Message()};
    }
    return std::nullopt;
}
