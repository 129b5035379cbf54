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

// Reads until want bytes are in or the file ends; returns how many came.
std::size_t ReadUpTo(int fd, const std::string& path, char* buffer, std::size_t want)
{
    std::size_t done = 0;
    while (done < want) {
        ssize_t got = ::read(fd, buffer + done, want - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailFileError(errno, path);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

int OpenForReading(const std::string& path, bool openForWriting)
{
    int fd = ::open(path.c_str(), (openForWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        FailFileError(errno, path);
    return fd;
}

// The size to read: up to the end of a regular file, else the whole limit.
std::size_t SizeToRead(int fd, std::size_t limit)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        return std::min<std::size_t>(limit, static_cast<std::size_t>(info.st_size));
    return limit;
}

} // namespace

std::string ReadFileBytes(const std::string& path, bool openForWriting, std::size_t maxBytes)
{
    FileDescriptor file(OpenForReading(path, openForWriting));
    std::string bytes;
    std::size_t want = SizeToRead(file.Get(), maxBytes);
    if (want != maxBytes) {
        bytes.resize(want);
        bytes.resize(ReadUpTo(file.Get(), path, bytes.data(), want));
    } else {
        // Not a regular file: in pieces until its end.
        constexpr std::size_t piece = 65536;
        for (std::size_t got = piece; got == piece && bytes.size() < maxBytes;) {
            std::size_t at = bytes.size();
            bytes.resize(at + std::min(piece, maxBytes - at));
            got = ReadUpTo(file.Get(), path, bytes.data() + at, bytes.size() - at);
            bytes.resize(at + got);
        }
    }
    if (file.Close() != 0)
        FailFileError(errno, path);
    return bytes;
}

std::size_t ReadFileInto(const std::string& path, bool openForWriting, char* buffer, std::size_t capacity)
{
    FileDescriptor file(OpenForReading(path, openForWriting));
    std::size_t done = ReadUpTo(file.Get(), path, buffer, SizeToRead(file.Get(), capacity));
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
