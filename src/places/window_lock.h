// One window for each settings file: a window holds an exclusive lock on a
// file beside its settings file for as long as it lives, so that a second
// window start for the same settings finds it. The lock is the kernel's
// (flock), so it ends with the process however the process ends, and a lock
// file left behind by a process that is gone never stops a start.
#pragma once

#include <string>

class WindowLock {
public:
    enum class State {
        Taken,       // this window holds the lock
        Held,        // another window holds it
        Unavailable, // no lock can be had here (an unwritable folder): the window goes on without
    };

    // Tries once, without waiting, to take the lock beside the settings file
    // at settingsPath ("dayspur.dat.lock" for "dayspur.dat").
    explicit WindowLock(const std::string& settingsPath);
    ~WindowLock();
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

    State Result() const { return state_; }
    // Tries once more, when it was held.
    State TryAgain();

    static std::string LockPath(const std::string& settingsPath) { return settingsPath + ".lock"; }

private:
    State Try();

    std::string path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
};
