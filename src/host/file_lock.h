// The kernel's exclusive lock (flock) on a file, the one way the program
// takes one. A lock ends with the file's last descriptor, so with its
// process however the process ends, and a lock file left behind by a process
// that is gone never stops anyone.
#pragma once

#include <chrono>
#include <string>

// Takes the exclusive lock on the open file fd: at once or not at all
// (EWOULDBLOCK while another holds it), or, with wait, once the holder gives
// it up. Returns 0, or the error number.
int LockDescriptor(int fd, bool wait);

// A lock file such as "dayspur.dat.lock", held for as long as the object
// lives.
class FileLock {
public:
    enum class State {
        Taken,       // this process holds the lock
        Held,        // another process holds it
        Unavailable, // the lock file cannot be opened or locked (ErrorNumber tells why)
    };

    // Opens the file at path, made with mode 0600 when it is missing, and
    // takes its lock; while another process holds it, tries again every 20 ms
    // for up to wait. A symbolic link or a file other than a regular one is
    // refused (EACCES), and the descriptor is closed on exec, so a program
    // started from here does not keep the lock.
    explicit FileLock(std::string path, std::chrono::milliseconds wait = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State Result() const { return state_; }
    // The error number when Unavailable.
    int ErrorNumber() const { return error_; }
    const std::string& Path() const { return path_; }
    // Tries once more, without waiting, when another held it.
    State TryAgain();
    // Gives the lock up at once.
    void Release();

private:
    State Try();

    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    State state_ = State::Unavailable;
};
