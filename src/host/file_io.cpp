#include "host/file_io.h"

#include "host/failure.h"
#include "host/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    int Get() const { return fd_; }
    // Closes now, so that a failing close is reported.
    int Close() { int result = ::close(fd_); fd_ = -1; return result; }
private:
    int fd_;
};

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            return current;
        std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : DirectoryPart(current) + next;
    }
    return current;
}

mode_t NewFileMode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string ReadFileBytes(const std::string& path, bool openForWriting, std::size_t maxBytes)
{
    FileDescriptor file(::open(path.c_str(), (openForWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (file.Get() < 0)
        FailFileError(errno, path);
    std::string bytes;
    struct stat info {};
    if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode))
        bytes.reserve(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(info.st_size)));
    char buffer[65536];
    while (bytes.size() < maxBytes) {
        std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
        ssize_t got = ::read(file.Get(), buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailFileError(errno, path);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (file.Close() != 0)
        FailFileError(errno, path);
    return bytes;
}

std::size_t ReadFileInto(const std::string& path, bool openForWriting, char* buffer, std::size_t capacity)
{
    FileDescriptor file(::open(path.c_str(), (openForWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (file.Get() < 0)
        FailFileError(errno, path);
    std::size_t want = capacity;
    struct stat info {};
    if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode))
        want = std::min<std::size_t>(capacity, static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < want) {
        ssize_t got = ::read(file.Get(), buffer + done, want - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailFileError(errno, path);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (file.Close() != 0)
        FailFileError(errno, path);
    return done;
}

void ReplaceFile(const std::string& path, std::string_view bytes, bool flushToDisk)
{
    std::string target = ResolveLinks(path);

    // An existing target must be writable, as it would be for a write in place.
    mode_t mode = NewFileMode();
    {
        FileDescriptor existing(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
        if (existing.Get() >= 0) {
            struct stat info {};
            if (::fstat(existing.Get(), &info) == 0)
                mode = info.st_mode & 07777;
        } else if (errno != ENOENT) {
            FailFileError(errno, target);
        }
    }

    std::string scratch = DirectoryPart(target) + "." + FileNamePart(target) + ".XXXXXX";
    if (scratch.size() >= PATH_MAX)
        FailFileError(ENAMETOOLONG, target);
    FileDescriptor file(::mkostemp(scratch.data(), O_CLOEXEC));
    if (file.Get() < 0)
        FailFileError(errno, target);
    auto fail = [&](int errorNumber) {
        ::unlink(scratch.c_str());
        FailFileError(errorNumber, target);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (written == 0)
            fail(ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    if (::fchmod(file.Get(), mode) != 0)
        fail(errno);
    if (flushToDisk && ::fsync(file.Get()) != 0)
        fail(errno);
    if (file.Close() != 0)
        fail(errno);
    if (::rename(scratch.c_str(), target.c_str()) != 0)
        fail(errno);
}
