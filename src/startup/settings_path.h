// Where the settings file lies. A copy of the program run from anywhere but
// its installed place keeps "dayspur.dat" beside its executable, as a build
// tree or a portable folder does. The installed program may not write its own
// folder, so it keeps one file for each person, in
// $XDG_CONFIG_HOME/dayspur/dayspur.dat (by default ~/.config/dayspur/).
#pragma once

#include <string>

// The settings path of the executable at that resolved path. installedBinDir
// is the folder the program installs its executable into; configHome and home
// are the values of XDG_CONFIG_HOME and HOME, null when unset. A configHome
// that is empty or not an absolute path counts as unset, and the folder is
// then home's ".config".
std::string SettingsPathFor(const std::string& executable, const std::string& installedBinDir,
                            const char* configHome, const char* home);

// Called before the settings are written to path: when path is this person's
// settings file and its folder is missing, makes the folder (and any missing
// folder above it) with mode 0700. Any other path is left alone, so a missing
// folder there fails as the write reports it.
void MakeSettingsFolder(const std::string& path);

// Whether path is this person's settings file of the installed program, the
// one that a desktop's launcher, file manager and session bus reach.
bool IsPersonsSettingsFile(const std::string& path);
