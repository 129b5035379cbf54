/*
 * Takes an flock on a lock file and keeps it through the open descriptor. The constructor opens
 * and checks the file, then polls Try, which turns LockDescriptor's error number into a State. Any
 * failure but a lock held elsewhere closes the descriptor, and TryAgain acts only in state Held.
 */
#include "host/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int LockDescriptor(int fd, bool wait)
{
    const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

FileLock::FileLock(std::string path, std::chrono::milliseconds wait) : path_(std::move(path))
{
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    struct stat info { };
    if (fd_ < 0)
        error_ = errno == ELOOP ? EACCES : errno;
    else if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
        error_ = EACCES;
    if (error_ != 0) {
        Release();
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Try runs before the clock is read, so a wait of zero still makes one attempt.
    while ((state_ = Try()) == State::Held && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

FileLock::~FileLock() { Release(); }

FileLock::State FileLock::TryAgain()
{
    if (state_ == State::Held)
        state_ = Try();
    return state_;
}

void FileLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FileLock::State FileLock::Try()
{
    error_ = LockDescriptor(fd_, false);
    if (error_ == 0)
        return State::Taken;
    if (error_ == EWOULDBLOCK)
        return State::Held;
    Release();
    return State::Unavailable;
}
