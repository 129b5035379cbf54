// The lock beside an event file, "NAME.lock", that every run writing the
// file holds from reading it to writing it back: two imports into one file,
// or an import and a window's save, then each land whole instead of one
// writing over what the other added.
#pragma once

#include "host/file_lock.h"

#include <chrono>
#include <string>

class EventFileLock {
public:
    // Takes the lock, waiting up to wait while another run holds it; fails
    // with "The event file is being written by another run" when that run
    // still holds it then. Where no lock file can be made (a folder that
    // takes no new file, a lock file of someone else's) the run goes on
    // without one, as it would have before there were locks.
    explicit EventFileLock(const std::string& eventFile, std::chrono::milliseconds wait = std::chrono::seconds(10));

private:
    FileLock lock_;
};
