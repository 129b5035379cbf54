#include "host/file_io.h"

#include "host/failure.h"
#include "host/paths.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

FileSystemCalls& Calls()
{
    static FileSystemCalls calls = HostFileSystemCalls();
    return calls;
}

// Repeats a call that a signal interrupted.
template <typename Call>
auto Retried(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

// A close that a signal interrupts has closed the descriptor all the same on
// Linux, and must not be repeated: the number may already be another file's.
bool Closed(int fd)
{
    return Calls().Close(fd) == 0 || errno == EINTR;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { if (fd_ >= 0) Closed(fd_); }
    int Get() const { return fd_; }
    // Closes now, so that a failing close is reported.
    bool Close() { return Closed(Release()); }
    int Release() { return std::exchange(fd_, -1); }
private:
    int fd_;
};

[[noreturn]] void FailNotRegular()
{
    FailFileError(EACCES);
}

// Opens path with flags, non-blocking, only when it is a regular file, and
// gives its status in info. The stat before the open keeps a device from
// being opened at all; the check of the opened file covers a file swapped in
// between, and O_NONBLOCK makes sure that such a FIFO cannot hold the open
// up. Returns -1 with errno set when the open fails, and fails itself when
// the file is of another kind.
int OpenRegular(const std::string& path, int flags, struct stat& info)
{
    if (Retried([&] { return Calls().Stat(path.c_str(), &info); }) != 0)
        return -1;
    if (!S_ISREG(info.st_mode))
        FailNotRegular();
    int fd = Retried([&] { return Calls().Open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0); });
    if (fd < 0) {
        // A FIFO opened for writing without a reader.
        if (errno == ENXIO)
            FailNotRegular();
        return -1;
    }
    FileDescriptor file(fd);
    if (Retried([&] { return Calls().FStat(fd, &info); }) != 0)
        FailFileError(errno, path);
    if (!S_ISREG(info.st_mode))
        FailNotRegular();
    return file.Release();
}

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t length = Retried([&] { return Calls().ReadLink(current.c_str(), target, sizeof target - 1); });
        if (length < 0) {
            // Not a link, or nothing there yet: the file to write is this one.
            if (errno == EINVAL || errno == ENOENT)
                return current;
            FailFileError(errno, current);
        }
        std::string next(target, static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : DirectoryPart(current) + next;
    }
    FailFileError(ELOOP, path);
}

// A hidden name of a fixed length, whatever the target's: a scratch file
// beside a target whose name has 255 bytes must still be possible.
std::string ScratchName()
{
    static std::uint32_t counter = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint32_t mixed = static_cast<std::uint32_t>(now.tv_nsec) ^ (static_cast<std::uint32_t>(::getpid()) << 12)
        ^ (++counter * 2654435761u);
    static const char digits[] = "0123456789abcdef";
    std::string name = ".dayspur-";
    for (int shift = 28; shift >= 0; shift -= 4)
        name += digits[(mixed >> shift) & 0xF];
    return name;
}

// What a save needs to know about the file it replaces.
struct Target {
    std::string Folder;                // "" for the current folder
    std::string Name;
    std::optional<mode_t> KeptMode;    // the permission bits of an existing file
};

// An existing target must be a regular file that may be written, as it
// would have to be for a write in place.
Target CheckTarget(const std::string& path)
{
    Target target {DirectoryPart(path), FileNamePart(path), std::nullopt};
    struct stat info {};
    int fd = OpenRegular(path, O_WRONLY, info);
    if (fd < 0) {
        if (errno != ENOENT)
            FailFileError(errno, path);
        if (target.Name.empty())
            FailFileError(ENOENT, path);
        return target;
    }
    FileDescriptor existing(fd);
    target.KeptMode = info.st_mode & 07777;
    if (!existing.Close())
        FailFileError(errno, path);
    return target;
}

// The file that takes the new content before it gets the target's name.
class ScratchFile {
public:
    ScratchFile(int folder, const std::string& target, mode_t mode) : folder_(folder), target_(target)
    {
        // The kernel takes the umask off the mode, as for any new file.
        int fd = Retried([&] { return Calls().OpenAt(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            FailFileError(errno, target);
        if (fd < 0) {
            // No unnamed files on this file system: a named one, whose name a
            // crash can leave behind.
            for (int tries = 0; fd < 0 && tries < 100; ++tries) {
                name_ = ScratchName();
                fd = Retried([&] {
                    return Calls().OpenAt(folder, name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                          mode);
                });
                if (fd < 0 && errno != EEXIST)
                    Fail(errno);
            }
            if (fd < 0)
                FailFileError(EEXIST, target);
        }
        fd_ = fd;
    }

    ~ScratchFile()
    {
        if (fd_ >= 0)
            Closed(fd_);
        if (!name_.empty())
            Calls().UnlinkAt(folder_, name_.c_str(), 0);
    }

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int Get() const { return fd_; }

    // Ends the scratch file's life: complete on disk and named, then renamed
    // over the target.
    void RenameOver(const std::string& targetName)
    {
        if (name_.empty()) {
            // An unnamed file gets its name only now that it is complete.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            for (int tries = 0; tries < 100; ++tries) {
                std::string name = ScratchName();
                if (Retried([&] { return Calls().LinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(),
                                                        AT_SYMLINK_FOLLOW); }) == 0) {
                    name_ = name;
                    break;
                }
                if (errno != EEXIST)
                    Fail(errno);
            }
            if (name_.empty())
                Fail(EEXIST);
        }
        int fd = std::exchange(fd_, -1);
        if (!Closed(fd))
            Fail(errno);
        if (Retried([&] { return Calls().RenameAt(folder_, name_.c_str(), folder_, targetName.c_str()); }) != 0)
            Fail(errno);
        name_.clear();
    }

    [[noreturn]] void Fail(int errorNumber) { FailFileError(errorNumber, target_); }

private:
    int folder_;
    std::string target_;
    std::string name_;  // empty while the file has no name
    int fd_ = -1;
};

} // namespace

FileSystemCalls HostFileSystemCalls()
{
    FileSystemCalls calls {};
    calls.Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.OpenAt = [](int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); };
    calls.Stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
    calls.FStat = [](int fd, struct stat* info) { return ::fstat(fd, info); };
    calls.ReadLink = [](const char* path, char* buffer, std::size_t size) { return ::readlink(path, buffer, size); };
    calls.Read = [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); };
    calls.Write = [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); };
    calls.FChmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    calls.FSync = [](int fd) { return ::fsync(fd); };
    calls.LinkAt = [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
        return ::linkat(fromFolder, from, toFolder, to, flags);
    };
    calls.RenameAt = [](int fromFolder, const char* from, int toFolder, const char* to) {
        return ::renameat(fromFolder, from, toFolder, to);
    };
    calls.UnlinkAt = [](int folder, const char* path, int flags) { return ::unlinkat(folder, path, flags); };
    calls.Close = [](int fd) { return ::close(fd); };
    return calls;
}

FileSystemCalls SetFileSystemCalls(const FileSystemCalls& calls)
{
    FileSystemCalls previous = Calls();
    Calls() = calls;
    return previous;
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path)
{
    struct stat info {};
    fd_ = OpenRegular(path, O_RDONLY, info);
    if (fd_ < 0)
        FailFileError(errno, path);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (fd_ >= 0)
        Closed(fd_);
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t capacity)
{
    std::size_t done = 0;
    while (done < capacity) {
        ssize_t got = Retried([&] { return Calls().Read(fd_, buffer + done, capacity - done); });
        if (got < 0)
            FailFileError(errno, path_);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadOnlyFile::Close()
{
    if (!Closed(std::exchange(fd_, -1)))
        FailFileError(errno, path_);
}

std::size_t ReadRegularFile(const std::string& path, char* buffer, std::size_t capacity)
{
    ReadOnlyFile file(path);
    std::size_t done = file.Read(buffer, capacity);
    file.Close();
    return done;
}

void ReplaceFile(const std::string& path, std::string_view bytes, bool flushToDisk)
{
    const std::string resolved = ResolveLinks(path);
    const Target target = CheckTarget(resolved);

    const std::string folderPath = target.Folder.empty() ? "." : target.Folder;
    int folderFd = Retried([&] { return Calls().Open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (folderFd < 0)
        FailFileError(errno, resolved);
    FileDescriptor folder(folderFd);

    // An existing file's own bits from the start, so that a private file's
    // content is never readable by others, not even for a moment.
    ScratchFile scratch(folderFd, resolved, target.KeptMode ? *target.KeptMode & 0777 : 0666);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = Retried([&] { return Calls().Write(scratch.Get(), bytes.data() + done, bytes.size() - done); });
        if (written < 0)
            scratch.Fail(errno);
        if (written == 0)
            scratch.Fail(ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    if (target.KeptMode && Retried([&] { return Calls().FChmod(scratch.Get(), *target.KeptMode); }) != 0)
        scratch.Fail(errno);
    if (flushToDisk && Retried([&] { return Calls().FSync(scratch.Get()); }) != 0)
        scratch.Fail(errno);
    scratch.RenameOver(target.Name);

    // The rename lives in the folder, which holds it on disk only once the
    // folder itself is flushed.
    if (flushToDisk && Retried([&] { return Calls().FSync(folderFd); }) != 0)
        FailFileError(errno, resolved);
    if (!folder.Close())
        FailFileError(errno, resolved);
}
