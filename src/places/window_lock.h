// One window for each settings file: a window holds an exclusive lock on a
// file beside its settings file for as long as it lives, so that a second
// window start for the same settings finds it. The lock is the kernel's
// (flock), so it ends with the process however the process ends, and a lock
// file left behind by a process that is gone never stops a start.
#pragma once

#include "host/file_lock.h"

#include <optional>
#include <string>

class WindowLock {
public:
    // Taken by this window, Held by another, or Unavailable here (an
    // unwritable folder): the window goes on without.
    using State = FileLock::State;

    // Tries once, without waiting, to take the lock beside the settings file
    // at settingsPath ("dayspur.dat.lock" for "dayspur.dat").
    explicit WindowLock(const std::string& settingsPath);
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

    State Result() const;
    // Tries once more, when it was held.
    State TryAgain();

    static std::string LockPath(const std::string& settingsPath) { return settingsPath + ".lock"; }

private:
    // None when the settings folder could not be made.
    std::optional<FileLock> lock_;
};
