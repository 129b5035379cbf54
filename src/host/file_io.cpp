#include "host/file_io.h"

#include "host/failure.h"
#include "host/file_lock.h"
#include "host/paths.h"
#include "host/translate.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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
bool Closed(int fd) { return Calls().Close(fd) == 0 || errno == EINTR; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) { }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) { }
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            Closed(fd_);
    }
    int Get() const { return fd_; }
    // Closes now, so that a failing close is reported.
    bool Close() { return Closed(Release()); }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

[[noreturn]] void FailNotRegular() { FailFileError(EACCES); }

// The open of OpenRegular below, for a file that a look-up just found to be
// a regular one (its status in info).
int OpenFoundRegular(const std::string& path, int flags, struct stat& info)
{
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
    return OpenFoundRegular(path, flags, info);
}

// A hidden name of a fixed length, whatever the target's: a scratch file
// beside a target whose name has 255 bytes must still be possible.
const char ScratchPrefix[] = ".dayspur-";
const std::size_t ScratchDigits = 8;

std::string ScratchName()
{
    static std::uint32_t counter = 0;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint32_t mixed = static_cast<std::uint32_t>(now.tv_nsec) ^ (static_cast<std::uint32_t>(::getpid()) << 12)
                          ^ (++counter * 2654435761u);
    static const char digits[] = "0123456789abcdef";
    std::string name = ScratchPrefix;
    for (int shift = 28; shift >= 0; shift -= 4)
        name += digits[(mixed >> shift) & 0xF];
    return name;
}

bool IsScratchName(const char* name)
{
    const std::size_t prefix = sizeof ScratchPrefix - 1;
    if (std::strncmp(name, ScratchPrefix, prefix) != 0 || std::strlen(name) != prefix + ScratchDigits)
        return false;
    for (std::size_t i = prefix; i < prefix + ScratchDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A link may be followed, and a file of an export written into, unless
// another person could have planted it: one in a folder that others may
// write, owned neither by this person nor by the folder's owner. The kernel
// applies the same rule in sticky folders open to everyone, where the machine
// asks it to; here it holds in every folder open to others.
bool Trusted(const struct stat& folder, const struct stat& entry)
{
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

// Fails when a file of another person's that may have been planted is not
// to be written into.
void CheckPlanted(int folder, const struct stat& file, OthersFiles others, const std::string& path)
{
    if (others == OthersFiles::Written)
        return;
    struct stat folderInfo { };
    if (Retried([&] { return Calls().FStat(folder, &folderInfo); }) != 0)
        FailFileError(errno, path);
    if (!Trusted(folderInfo, file))
        FailFileError(EACCES, path);
}

// The file a save replaces: the folder that holds it, its name there, and
// the existing file opened for writing (none for a new file). The path is
// kept only for the messages.
struct Target {
    std::string Path;
    std::optional<FileDescriptor> Folder;
    std::string Name;
    std::optional<FileDescriptor> Existing;
    struct stat Info { };
};

// Opens the folder part of path, relative to the folder at, for a save there.
FileDescriptor OpenFolder(int at, const std::string& path, const std::string& shown)
{
    const std::string folder = DirectoryPart(path).empty() ? "." : DirectoryPart(path);
    int fd = Retried([&] { return Calls().OpenAt(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd < 0)
        FailFileError(errno, shown);
    return FileDescriptor(fd);
}

// Finds the file that path names, following links one at a time from the
// folder that holds each: the kernel opens every step and follows no link
// that was not looked at first, and the file itself is opened without
// following one, so nothing swapped in meanwhile is written through. An
// existing file must be a regular file that may be written, as it would have
// to be for a write in place.
Target FindTarget(const std::string& path, OthersFiles others)
{
    Target target;
    target.Path = path;
    target.Name = FileNamePart(path);
    if (target.Name.empty()) {
        // A name that ends with "/" names a folder, if anything.
        struct stat info { };
        FailFileError(Retried([&] { return Calls().Stat(path.c_str(), &info); }) == 0 ? EACCES : errno, path);
    }
    target.Folder.emplace(OpenFolder(AT_FDCWD, path, path));
    for (int hops = 0; hops <= 40; ++hops) {
        const int folder = target.Folder->Get();
        struct stat info { };
        if (Retried([&] { return Calls().FStatAt(folder, target.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW); }) != 0) {
            if (errno != ENOENT)
                FailFileError(errno, target.Path);
            return target; // nothing there yet: a new file
        }
        if (S_ISREG(info.st_mode)) {
            int fd = Retried([&] {
                return Calls().OpenAt(folder, target.Name.c_str(),
                                      O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
            });
            if (fd < 0 && errno == ELOOP)
                continue; // a link swapped in since: looked at as any other
            if (fd < 0)
                FailFileError(errno == ENXIO ? EACCES : errno, target.Path);
            target.Existing.emplace(fd);
            if (Retried([&] { return Calls().FStat(fd, &target.Info); }) != 0)
                FailFileError(errno, target.Path);
            if (!S_ISREG(target.Info.st_mode))
                FailNotRegular();
            CheckPlanted(folder, target.Info, others, target.Path);
            return target;
        }
        if (!S_ISLNK(info.st_mode))
            FailNotRegular();

        struct stat folderInfo { };
        if (Retried([&] { return Calls().FStat(folder, &folderInfo); }) != 0)
            FailFileError(errno, target.Path);
        if (!Trusted(folderInfo, info))
            FailFileError(EACCES, target.Path);
        char text[PATH_MAX];
        ssize_t length
            = Retried([&] { return Calls().ReadLinkAt(folder, target.Name.c_str(), text, sizeof text - 1); });
        if (length < 0)
            FailFileError(errno == EINVAL ? ELOOP : errno, target.Path); // no longer a link
        if (length == 0)
            FailFileError(ENOENT, target.Path);
        const std::string next(text, static_cast<std::size_t>(length));
        target.Path = next.front() == '/' ? next : DirectoryPart(target.Path) + next;
        target.Name = FileNamePart(next);
        if (target.Name.empty())
            FailNotRegular(); // a link to a folder
        target.Folder.emplace(OpenFolder(next.front() == '/' ? AT_FDCWD : folder, next, target.Path));
    }
    FailFileError(ELOOP, path);
}

// The file that takes the new content before it gets the target's name. It
// is locked as long as it lives, so that another save's sweep (below) never
// takes it for a left-over.
class ScratchFile {
public:
    ScratchFile(int folder, const std::string& target) : folder_(folder), target_(target) { }

    ~ScratchFile()
    {
        if (fd_ >= 0)
            Closed(fd_);
        if (!name_.empty())
            Calls().UnlinkAt(folder_, name_.c_str(), 0);
    }

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file with mode, less the umask as for any new file. Returns
    // 0, or the error number of a folder that takes no new file.
    int Create(mode_t mode)
    {
        int fd = Retried([&] { return Calls().OpenAt(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        if (fd < 0) {
            // No unnamed files on this file system: a named one, whose name a
            // crash can leave behind.
            for (int tries = 0; fd < 0 && tries < 100; ++tries) {
                name_ = ScratchName();
                fd = Retried([&] {
                    return Calls().OpenAt(folder_, name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                                          mode);
                });
                if (fd < 0 && errno != EEXIST) {
                    name_.clear();
                    return errno;
                }
            }
            if (fd < 0) {
                name_.clear();
                Fail(EEXIST);
            }
        }
        fd_ = fd;
        LockDescriptor(fd_, true);
        return 0;
    }

    int Get() const { return fd_; }

    // Ends the scratch file's life: complete on disk and named, then renamed
    // over the target, and only then closed, so it is locked to the end.
    void RenameOver(const std::string& targetName)
    {
        if (name_.empty()) {
            // An unnamed file gets its name only now that it is complete.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            for (int tries = 0; tries < 100; ++tries) {
                std::string name = ScratchName();
                if (Retried([&] {
                        return Calls().LinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
                    })
                    == 0) {
                    name_ = name;
                    break;
                }
                if (errno != EEXIST)
                    Fail(errno);
            }
            if (name_.empty())
                Fail(EEXIST);
        }
        if (Retried([&] { return Calls().RenameAt(folder_, name_.c_str(), folder_, targetName.c_str()); }) != 0)
            Fail(errno);
        name_.clear();
        if (!Closed(std::exchange(fd_, -1)))
            Fail(errno);
    }

    [[noreturn]] void Fail(int errorNumber) { FailFileError(errorNumber, target_); }

private:
    int folder_;
    std::string target_;
    std::string name_; // empty while the file has no name
    int fd_ = -1;
};

// Removes the scratch files that killed saves left in the folder: regular
// files of this person's, named as ours, last written before this save began
// and locked by no save still running. Nothing here is reported: a file that
// cannot be removed stays for a later save.
void SweepScratchFiles(int folder, const timespec& saveBegan)
{
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsScratchName(entry->d_name))
            continue;
        struct stat info { };
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid() || !Before(info.st_mtim, saveBegan))
            continue;
        int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            fd = ::openat(folder, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened { };
        if (::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino
            && LockDescriptor(fd, false) == 0)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// The failure of a save written in place, once the file was emptied.
[[noreturn]] void FailInPlace(int errorNumber, const std::string& path)
{
    throw Failure(FileErrorMessage(errorNumber, path) + Tr(InPlaceNote));
}

void WriteAll(int fd, std::string_view bytes, const std::function<void(int)>& fail)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = Retried([&] { return Calls().Write(fd, bytes.data() + done, bytes.size() - done); });
        if (written < 0)
            fail(errno);
        if (written == 0)
            fail(ENOSPC);
        done += static_cast<std::size_t>(written);
    }
}

// The save in place, where no new file can take the target's place.
void WriteInPlace(Target& target, std::string_view bytes, bool flushToDisk)
{
    const int fd = target.Existing->Get();
    if (Retried([&] { return Calls().FTruncate(fd, 0); }) != 0)
        FailFileError(errno, target.Path);
    auto fail = [&target](int errorNumber) { FailInPlace(errorNumber, target.Path); };
    WriteAll(fd, bytes, fail);
    if (flushToDisk && Retried([&] { return Calls().FSync(fd); }) != 0)
        fail(errno);
    if (!target.Existing->Close())
        fail(errno);
}

} // namespace

FileSystemCalls HostFileSystemCalls()
{
    FileSystemCalls calls {};
    calls.Open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.OpenAt
        = [](int folder, const char* path, int flags, mode_t mode) { return ::openat(folder, path, flags, mode); };
    calls.Stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
    calls.FStat = [](int fd, struct stat* info) { return ::fstat(fd, info); };
    calls.FStatAt = [](int folder, const char* path, struct stat* info, int flags) {
        return ::fstatat(folder, path, info, flags);
    };
    calls.ReadLinkAt = [](int folder, const char* path, char* buffer, std::size_t size) {
        return ::readlinkat(folder, path, buffer, size);
    };
    calls.Read = [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); };
    calls.Write = [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); };
    calls.FTruncate = [](int fd, off_t length) { return ::ftruncate(fd, length); };
    calls.FChown = [](int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); };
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
    struct stat info { };
    fd_ = OpenRegular(path, O_RDONLY, info);
    if (fd_ < 0)
        FailFileError(errno, path);
}

ReadOnlyFile::ReadOnlyFile(const std::string& path, const struct stat& found) : path_(path)
{
    struct stat info = found;
    fd_ = OpenFoundRegular(path, O_RDONLY, info);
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

std::string ReadWholeFile(const std::string& path) { return *ReadWholeFile(path, SIZE_MAX); }

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit)
{
    struct stat info { };
    if (Retried([&] { return Calls().Stat(path.c_str(), &info); }) != 0)
        FailFileError(errno, path);
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit)
        return std::nullopt;
    ReadOnlyFile file(path, info);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        std::size_t got = file.Read(buffer, sizeof buffer);
        if (got > limit - bytes.size())
            return std::nullopt;
        bytes.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    file.Close();
    return bytes;
}

const char* const InPlaceNote = TrMark("; the file was rewritten in place and may be incomplete");

void ReplaceFile(const std::string& path, std::string_view bytes, bool flushToDisk, OthersFiles others)
{
    timespec began {};
    ::clock_gettime(CLOCK_REALTIME, &began);
    Target target = FindTarget(path, others);
    const int folder = target.Folder->Get();
    const bool existing = target.Existing.has_value();
    const mode_t keptMode = target.Info.st_mode & 07777;

    // An existing file's own bits from the start, so that a private file's
    // content is never readable by others, not even for a moment.
    ScratchFile scratch(folder, target.Path);
    bool inPlace = false;
    if (int refused = scratch.Create(existing ? keptMode & 0777 : 0666)) {
        // A folder that takes no new file, over a file that may be written.
        if (!existing || (refused != EACCES && refused != EPERM))
            scratch.Fail(refused);
        inPlace = true;
    } else if (existing) {
        // The owner and group go first: a change of owner clears the set-id
        // bits, which the mode then puts back.
        struct stat made { };
        if (Retried([&] { return Calls().FStat(scratch.Get(), &made); }) != 0)
            scratch.Fail(errno);
        if (made.st_uid != target.Info.st_uid || made.st_gid != target.Info.st_gid) {
            if (Retried([&] { return Calls().FChown(scratch.Get(), target.Info.st_uid, target.Info.st_gid); }) == 0)
                ;
            else if (errno == EPERM)
                inPlace = true; // this person may not give the new file that owner or group
            else
                scratch.Fail(errno);
        }
    }
    if (inPlace) {
        WriteInPlace(target, bytes, flushToDisk);
        SweepScratchFiles(folder, began);
        if (!target.Folder->Close())
            FailFileError(errno, target.Path);
        return;
    }
    if (existing && !target.Existing->Close())
        FailFileError(errno, target.Path);

    WriteAll(scratch.Get(), bytes, [&scratch](int errorNumber) { scratch.Fail(errorNumber); });
    if (existing && Retried([&] { return Calls().FChmod(scratch.Get(), keptMode); }) != 0)
        scratch.Fail(errno);
    if (flushToDisk && Retried([&] { return Calls().FSync(scratch.Get()); }) != 0)
        scratch.Fail(errno);
    scratch.RenameOver(target.Name);

    // The rename lives in the folder, which holds it on disk only once the
    // folder itself is flushed.
    if (flushToDisk && Retried([&] { return Calls().FSync(folder); }) != 0)
        FailFileError(errno, target.Path);
    SweepScratchFiles(folder, began);
    if (!target.Folder->Close())
        FailFileError(errno, target.Path);
}
