// Reading regular files and replacing them safely. Every failure is a
// Failure with the message of its cause. Only regular files are read or
// replaced: a FIFO, a device, a socket or a directory in their place fails at
// once with "File access denied", and nothing here ever waits on one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

struct stat;

// A regular file opened for reading only, so that a file that may not be
// written (a protected file, a read-only share) is read all the same.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    // Opens the file that a look-up just found to be a regular file (its
    // status in found), without looking it up again.
    ReadOnlyFile(const std::string& path, const struct stat& found);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Reads until the buffer is full or the file ends; returns how many bytes
    // came, fewer than capacity only at the end of the file.
    std::size_t Read(char* buffer, std::size_t capacity);
    // Closes now, so that a failing close is reported.
    void Close();

private:
    std::string path_;
    int fd_ = -1;
};

// Reads the regular file from its start until the buffer is full or the file
// ends; returns the number of bytes read.
std::size_t ReadRegularFile(const std::string& path, char* buffer, std::size_t capacity);
// The whole regular file's bytes.
std::string ReadWholeFile(const std::string& path);
// The same, or nothing when the file is larger than limit: told by its size
// before a byte is read, and by what came should it grow while it is read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit);

// Replaces the file's content with bytes, never leaving a half-written file.
// The new content goes to an unnamed file in the target's folder where the
// file system has them (else to a hidden scratch file of a fixed-length
// name), is flushed to disk, given a name and renamed over the target, and
// the folder is flushed so that the rename lasts. flushToDisk false leaves
// out both flushes, for measurements.
//
// An existing target that may not be written fails with "File access
// denied"; one that may keeps its permission bits, and its owner and group
// where this person may give them to a new file. Where the new file cannot
// carry them (another person's file in a shared folder), or the folder takes
// no new file but the file itself may be written, the file is written in
// place instead: emptied, written and flushed. Only then can a failure part
// of the way through leave the file short, and its message says so. A new
// file gets 0666 less the umask.
//
// A symbolic link is followed to the file it names, link by link, each
// opened by the kernel without following anything further, except a link
// that another person owns in a folder that others may write ("File access
// denied"), as the kernel itself refuses in sticky folders.
//
// A scratch file that a killed save left in the folder (a regular file of
// this person's named as ours, older than this save and in no save's use) is
// removed by the next save there.
//
// With OthersFiles::Refused, an existing file that belongs to another person
// in a folder that others may write, and that the folder's owner does not
// own either, fails with "File access denied" and is left as it was: the
// rule the kernel applies to such files in sticky folders (where the
// machine asks it to), applied in every folder open to others.
enum class OthersFiles { Written, Refused };
void ReplaceFile(const std::string& path, std::string_view bytes, bool flushToDisk = true,
                 OthersFiles others = OthersFiles::Written);

// The words that a failure of a save written in place ends with, in English
// (Tr() gives them in the person's language).
extern const char* const InPlaceNote;

// The system calls that reading and replacing make, in one place, so that a
// test can make any one of them fail. Each behaves as its namesake.
struct FileSystemCalls {
    int (*Open)(const char* path, int flags, mode_t mode);
    int (*OpenAt)(int folder, const char* path, int flags, mode_t mode);
    int (*Stat)(const char* path, struct stat* info);
    int (*FStat)(int fd, struct stat* info);
    int (*FStatAt)(int folder, const char* path, struct stat* info, int flags);
    ssize_t (*ReadLinkAt)(int folder, const char* path, char* buffer, std::size_t size);
    ssize_t (*Read)(int fd, void* buffer, std::size_t size);
    ssize_t (*Write)(int fd, const void* buffer, std::size_t size);
    int (*FTruncate)(int fd, off_t length);
    int (*FChown)(int fd, uid_t owner, gid_t group);
    int (*FChmod)(int fd, mode_t mode);
    int (*FSync)(int fd);
    int (*LinkAt)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    int (*RenameAt)(int fromFolder, const char* from, int toFolder, const char* to);
    int (*UnlinkAt)(int folder, const char* path, int flags);
    int (*Close)(int fd);
};

// The host's own calls.
FileSystemCalls HostFileSystemCalls();
// Puts calls in place of the ones in use and returns those.
FileSystemCalls SetFileSystemCalls(const FileSystemCalls& calls);
