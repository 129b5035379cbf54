/*
 * Turns file-system error numbers into translated messages thrown as Failure, and stops such
 * failures at the edge of a step, handing the message to a callback.
 */
#include "host/failure.h"

#include "host/paths.h"
#include "host/translate.h"

#include <cerrno>
#include <new>
#include <sys/stat.h>

bool RunGuarded(const std::function<void()>& step, const std::function<void(const std::string& message)>& report)
{
    // Exceptions of other types, and those that report itself throws, pass on to the caller.
    try {
        step();
        return true;
    } catch (const Failure& failure) {
        report(failure.Message());
    } catch (const std::bad_alloc&) {
        report(Tr("Out of memory"));
    }
    return false;
}

namespace {

bool DirectoryExists(const std::string& path)
{
    std::string directory = DirectoryPart(path);
    if (directory.empty())
        return true; // relative to the current directory, which exists
    struct stat info { };
    // stat follows links, so a link to a directory counts; a stat that fails for whatever reason
    // counts as no directory.
    return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string FileErrorMessage(int errorNumber, const std::string& path)
{
    switch (errorNumber) {
    case ENOENT:
        // For "a/b.txt", "File not found" if a is a directory, else "Invalid filename".
        return DirectoryExists(path) ? Tr("File not found") : Tr("Invalid filename");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Tr("Invalid filename");
    case EMFILE:
    case ENFILE:
        return Tr("Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return Tr("File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Tr("Disk full");
    default:
        // EIO, 5 on Linux, ends up here with its number in the text.
        return Filled(Tr("I/O error %d"), {std::to_string(errorNumber)});
    }
}

void FailFileError(int errorNumber, const std::string& path) { throw Failure(FileErrorMessage(errorNumber, path)); }
