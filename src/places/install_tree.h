// Where the program's own files lie. An installed Dayspur is its program in
// PREFIX/bin and its parts (the window part, the exchange part) in
// PREFIX/libexec/dayspur (the folders as the build names them relative to the
// prefix); any other copy (a build tree, a portable folder) keeps its parts
// beside itself. No absolute path
// is built in: the prefix is found at run time from where the running
// executable lies.
#pragma once

#include <string>
#include <sys/types.h>

// The file names of the window part and of the exchange part.
extern const char* const WindowPartName;
extern const char* const ExchangePartName;

// The install prefix of the executable at that resolved path, when it lies
// in an install tree: the program in PREFIX/bin beside an existing
// PREFIX/libexec/dayspur folder, or the window part in that folder. Empty
// for any other copy.
std::string InstallPrefixOf(const std::string& executable);

// The part of that name that the program at that resolved path starts: the
// one of its own install tree when it is installed, otherwise the one beside
// it.
std::string PartOf(const std::string& executable, const char* name);
inline std::string WindowPartOf(const std::string& executable) { return PartOf(executable, WindowPartName); }

// The folder of the compiled message catalogues (LANG/LC_MESSAGES/dayspur.mo
// below it) for the executable at that resolved path: PREFIX/share/locale of
// its install tree when it is installed, otherwise "locale" beside it, where
// the build puts them. Empty when the executable is not known.
std::string CatalogueFolderOf(const std::string& executable);

// Whether the file at path may be trusted to run as a part of a program owned
// by owner: the file, resolved, and every folder above it belong to root or
// owner, and none of them may be written by anyone else (a folder above the
// file's own may be one where only an entry's owner may remove or rename it,
// as /tmp). Returns an empty text when it may, otherwise why not in a few
// words, naming the file or folder.
std::string WhyUntrusted(const std::string& path, uid_t owner);
