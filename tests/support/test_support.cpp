/*
 * Replaces the clock and regional settings for as long as a guard lives, handles test files, and
 * runs functions in a child process. Each of these guards puts back what it found, so nested
 * guards must end in reverse order. For a child run, the parent forks and reads a pipe to its end,
 * while the child sets its limits, calls the function and sends back its text. The exit status
 * then tells the parent whether that text is a result or a failure.
 */
#include "support/test_support.h"

#include "calendar/date_text.h"
#include "host/failure.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

FixedClock::FixedClock(int year, int month, int day, int hours, int minutes, int seconds, int hundredths)
{
    Set(year, month, day, hours, minutes, seconds, hundredths);
    // The source reads reading_ through this, so a later Set shows at once without installing it
    // again.
    previous_ = SetClockSource([this] { return reading_; });
}

FixedClock::~FixedClock() { SetClockSource(std::move(previous_)); }

void FixedClock::Set(int year, int month, int day, int hours, int minutes, int seconds, int hundredths)
{
    reading_ = {year, month, day, hours, minutes, seconds, hundredths};
}

// The old settings are read in the initializer list, before the body replaces them.
FixedRegionalDates::FixedRegionalDates(DateSettings settings) : previous_ {RegionalDateOrder(), RegionalDateSeparator()}
{
    SetRegionalDateSettings(settings);
}

FixedRegionalDates::~FixedRegionalDates() { SetRegionalDateSettings(previous_); }

TempDir::TempDir()
{
    // mkdtemp writes the name it chose over the X's, so this must be a writable array.
    char pattern[] = "/tmp/dayspur-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = made;
    ::chmod(path_.c_str(), 0777);
}

namespace {

// Gives the owner every right on each folder below path, so that the folders
// can be listed and emptied whatever a test left them with.
void OpenFoldersToOwner(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Rights come before the listing, since a folder of mode 0 could not be opened by an ordinary
    // owner.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(path, ignored), end; it != end; it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            OpenFoldersToOwner(it->path());
}

} // namespace

TempDir::~TempDir()
{
    OpenFoldersToOwner(path_);
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error)
        std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.message().c_str());
}

void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool Exists(const std::string& path)
{
    struct stat info { };
    // lstat does not follow a link, so a dangling link exists too.
    return ::lstat(path.c_str(), &info) == 0;
}

void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteBytes(path, text);
}

namespace {

// Sends text to the parent and ends the child there, without running the
// exit handlers that the child shares with the parent.
[[noreturn]] void EndChild(int pipeEnd, const std::string& text, int status)
{
    // _exit flushes no stdio buffers, so the child's own output would be lost without this.
    std::fflush(nullptr);
    std::size_t sent = 0;
    while (sent < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from what was sent.
        ssize_t wrote = ::write(pipeEnd, text.data() + sent, text.size() - sent);
        if (wrote <= 0)
            ::_exit(3);
        sent += static_cast<std::size_t>(wrote);
    }
    ::_exit(status);
}

// The process's data size now (private writable memory), in bytes.
rlim_t DataSize()
{
    std::string status = ReadBytes("/proc/self/status");
    std::size_t at = status.find("VmData:");
    // The figure is in kB: "VmData: 1234 kB" gives 1234 * 1024 = 1263616 bytes.
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
}

// The child's side: set its limits, run fn and end, whatever happens.
[[noreturn]] void RunChild(const std::function<std::string()>& fn, const ChildOptions& options, int pipeEnd)
{
    // Groups go first, because after setuid the process may no longer change them.
    if (options.Unprivileged && ::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
        EndChild(pipeEnd, "cannot drop to an unprivileged user", 2);
    if (options.DataLimitMb > 0) {
        rlimit data {};
        ::getrlimit(RLIMIT_DATA, &data);
        // The limit covers all data, so the present size is added: 64 MB allows 67108864 bytes
        // more. Widening to rlim_t before the shift keeps 4096 MB and above from overflowing 32
        // bits.
        data.rlim_cur = DataSize() + (rlim_t {options.DataLimitMb} << 20);
        if (::setrlimit(RLIMIT_DATA, &data) != 0)
            EndChild(pipeEnd, "cannot limit the data size", 2);
    }
    if (options.AlarmSeconds > 0)
        ::alarm(options.AlarmSeconds);
    try {
        EndChild(pipeEnd, fn(), 0);
    } catch (const std::exception& e) {
        EndChild(pipeEnd, e.what(), 1);
    } catch (...) {
        EndChild(pipeEnd, "something that is no std::exception was thrown", 1);
    }
}

} // namespace

std::string RunInChild(const std::function<std::string()>& fn, const ChildOptions& options)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    // Whatever the parent has buffered is written once, by the parent.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Never returns, so the child cannot run on into the parent's part below.
        RunChild(fn, options, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    ssize_t got;
    // Reading ends once no write end is open, which is why the parent closes its own first. It
    // must also come before waitpid: a child with more text than the pipe holds would block in
    // write while the parent waited for it.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM && options.AlarmSeconds > 0)
        return "did not end";
    if (!WIFEXITED(status))
        return "child failed: ended by signal " + std::to_string(WTERMSIG(status));
    // Here the text is the reason, as in "child failed: cannot limit the data size".
    if (WEXITSTATUS(status) != 0)
        return "child failed: " + result;
    return result;
}

std::string FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Failure& failure) {
        // Exceptions of other types pass through to the caller.
        return failure.Message();
    }
    return "no failure";
}
