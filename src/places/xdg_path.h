// The person's own folders as the XDG base directories name them, and the
// home folder they default to.
#pragma once

#include <string>

// $HOME, or the account's home folder when HOME is unset or not absolute;
// empty when neither is known.
std::string HomeFolder();

// name (such as "dayspur/shown") in the folder that variable names, such as
// XDG_STATE_HOME, given as its value (null when unset); a value that is
// empty or not an absolute path counts as unset, and the folder is then
// inHome (such as ".local/state") in home. Empty when home is no absolute
// path either.
std::string XdgPath(const char* value, const std::string& home, const std::string& inHome, const std::string& name);
