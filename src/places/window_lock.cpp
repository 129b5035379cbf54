#include "places/window_lock.h"

#include "host/failure.h"
#include "places/settings_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

WindowLock::WindowLock(const std::string& settingsPath) : path_(LockPath(settingsPath))
{
    // The person's settings folder is made on the first write of the
    // settings; the lock beside them needs it already. A folder that may not
    // be used gets no lock: the start-up work reports it.
    try {
        MakeSettingsFolder(settingsPath);
    } catch (const Failure&) {
        return;
    }
    state_ = Try();
}

WindowLock::~WindowLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

WindowLock::State WindowLock::TryAgain()
{
    if (state_ == State::Held)
        state_ = Try();
    return state_;
}

WindowLock::State WindowLock::Try()
{
    if (fd_ < 0) {
        // Close-on-exec: a program started from the window does not keep
        // the lock after the window has gone.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return State::Unavailable;
    }
    int result;
    do
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return State::Taken;
    if (errno == EWOULDBLOCK)
        return State::Held;
    ::close(fd_);
    fd_ = -1;
    return State::Unavailable;
}
