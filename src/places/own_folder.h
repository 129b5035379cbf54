// Whether a folder and the files in it are the person's own, for the files
// that the program keeps for a person alone (the settings file, the record
// of reminders shown and their locks). Links are resolved by the kernel
// when a file is opened; here a link counts only when the person made it.
#pragma once

#include "host/text_out.h"

#include <string>

// The folder must be the person's own: one that is theirs but that others
// may write is made private (0700), with one line on err. A folder of
// someone else's, a link in its place that someone else made or that names
// a folder of someone else's, fails with "File access denied" for the file
// at reportPath; something other than a folder there fails as the file
// system reports it. A missing folder is no failure.
void CheckOwnFolder(const std::string& folder, const std::string& reportPath, TextOut& err);

// The file at path, or a link in its place, must be the person's, and so
// must the file that such a link names; otherwise "File access denied" for
// path. A missing file is no failure.
void CheckOwnFile(const std::string& path);
