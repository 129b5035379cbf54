// The program's application id, which names its desktop entry, icon and
// metainfo and its service on the session bus (packaging/ uses the same id
// for the files it installs), and the object path made from it.
#pragma once

inline constexpr char ApplicationId[] = "org.dayspur.dayspur";
inline constexpr char ApplicationObjectPath[] = "/org/dayspur/dayspur";
