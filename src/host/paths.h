// Path helpers over the file system's own byte strings. "/" is the only
// separator; a ":" is an ordinary character of a file name.
#pragma once

#include <string>

struct stat;

std::string FileNamePart(const std::string& path);  // after the last "/"
std::string DirectoryPart(const std::string& path); // up to and including the last "/"
// Makes each missing folder of path's folder from the top down, private to
// the person (0700), and stops at the first that cannot be made: the open
// that follows reports that failure with the file system's message.
void MakeFoldersOf(const std::string& path);

// A regular file (not a directory or device) whose name does not begin with
// "." (a hidden file).
bool FileFound(const std::string& name);
// The same, giving the file's status when it is found.
bool FileFound(const std::string& name, struct stat& info);
// A file on Files to Test is there: a file as FileFound finds one, or a
// folder of contacts (whatever its name).
bool ListedFileFound(const std::string& name);

// A name the program is to keep (a file chosen in a dialog) fails with
// "Invalid filename" when the settings file could not hold it as one line:
// longer than 255 bytes, or holding a CR, an LF or a Ctrl-Z.
void CheckKeepableName(const std::string& name);

// The resolved path of the running executable, read once for the process.
const std::string& OwnExecutablePath();
