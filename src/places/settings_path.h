// Where the settings file lies. A copy of the program run from anywhere but
// its installed place keeps "dayspur.dat" beside its executable, as a build
// tree or a portable folder does. The installed program may not write its own
// folder, so it keeps one file for each person, in
// $XDG_CONFIG_HOME/dayspur/dayspur.dat (by default ~/.config/dayspur/).
#pragma once

#include "host/text_out.h"
#include "places/xdg_path.h"

#include <string>

// The settings path of the running program.
std::string SettingsPath();

// The settings path of the executable at that resolved path. installedBinDir
// is the folder of the installed program, empty when the running program is
// a copy (install_tree.h tells which it is); configHome and home
// are the values of XDG_CONFIG_HOME and HOME, null when unset. A configHome
// that is empty or not an absolute path counts as unset, and the folder is
// then home's ".config".
std::string SettingsPathFor(const std::string& executable, const std::string& installedBinDir, const char* configHome,
                            const char* home);

// Whether path is this person's own settings file, the installed program's.
bool PersonsSettingsFile(const std::string& path);

// Called before the settings are written to path: when path is this person's
// settings file and its folder is missing, makes the folder (and any missing
// folder above it) with mode 0700, then checks it as CheckSettingsPlace
// does. Any other path is left alone, so a missing folder there fails as the
// write reports it.
void MakeSettingsFolder(const std::string& path);

// Called before this person's settings file at path is read or written: its
// folder must be the person's own. One that is theirs but that others may
// write is made private (0700), with one line on err. A folder of someone
// else's (or a link to one), a settings file or a link in its place that
// someone else owns, fails with "File access denied": such a file is
// neither read nor written. A missing folder is no failure; the first write
// makes it. Any other path is left alone.
void CheckSettingsPlace(const std::string& path, TextOut& err);
