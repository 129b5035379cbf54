#include "support/program_run.h"

#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <glob.h>
#include <optional>
#include <random>
#include <semaphore.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string BuildDir()
{
    const char* build = std::getenv("DAYSPUR_BINARY_DIR");
    return build ? build : ".";
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string PlaceProgram(const std::string& folder)
{
    // The program and, beside it, the window part it starts, in a folder
    // that nobody else may write, since the program starts no window part
    // from any other. The streams' files are there already, for a run as
    // an unprivileged person too.
    ::chmod(folder.c_str(), 0755);
    for (const char* stream : {"out.txt", "err.txt"}) {
        WriteBytes(folder + "/" + stream, "");
        ::chmod((folder + "/" + stream).c_str(), 0666);
    }
    for (const char* name : {"dayspur-window", "dayspur-exchange", "dayspur"}) {
        const std::string copy = folder + "/" + name;
        std::filesystem::copy_file(BuildDir() + "/src/app/" + name, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), 0755);
    }
    // The message catalogues, which a copy finds beside itself.
    std::filesystem::copy(BuildDir() + "/src/app/locale", folder + "/locale",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return folder + "/dayspur";
}

namespace {

// The preload library of the faketime package, wherever the multiarch
// folder is.
std::string FaketimeLibrary()
{
    glob_t found {};
    std::string library;
    if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        library = found.gl_pathv[0];
    ::globfree(&found);
    if (library.empty())
        throw std::runtime_error("libfaketime is not installed (the faketime package)");
    return library;
}

} // namespace

FixedDate::FixedDate(const std::string& date)
{
    static const std::string library = FaketimeLibrary();
    std::tm local {};
    local.tm_isdst = -1;
    const char* end = ::strptime(date.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    if (!end || *end)
        throw std::runtime_error("not a date and time: " + date);
    const long long offset = static_cast<long long>(std::mktime(&local)) - static_cast<long long>(std::time(nullptr));

    static unsigned made = 0;
    const std::string name = "/dayspur-date-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + "-"
                             + std::to_string(std::random_device {}());
    sem_t* semaphore = ::sem_open((name + "-sem").c_str(), O_CREAT | O_EXCL, 0600, 1);
    if (semaphore == SEM_FAILED)
        throw std::runtime_error("cannot make the date library's semaphore " + name + "-sem");
    ::sem_close(semaphore);
    semaphore_ = name + "-sem";
    // The library keeps a counter of 8 bytes there.
    const int counter = ::shm_open((name + "-shm").c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    const bool sized = counter >= 0 && ::ftruncate(counter, 8) == 0;
    if (counter >= 0)
        ::close(counter);
    if (!sized) {
        ::sem_unlink(semaphore_.c_str());
        throw std::runtime_error("cannot make the date library's counter " + name + "-shm");
    }
    counter_ = name + "-shm";
    environment_ = {"LD_PRELOAD=" + library, "FAKETIME=" + std::string(offset < 0 ? "" : "+") + std::to_string(offset),
                    "FAKETIME_DONT_FAKE_MONOTONIC=1", "FAKETIME_SHARED=" + semaphore_ + " " + counter_};
}

FixedDate::~FixedDate()
{
    ::sem_unlink(semaphore_.c_str());
    ::shm_unlink(counter_.c_str());
}

std::vector<std::string> SanitizerEnvironment()
{
    std::vector<std::string> words;
    for (const std::string name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* value = std::getenv(name.c_str());
        std::string options = value ? value : "";
        // libfaketime is preloaded before the sanitizer's runtime, which
        // would otherwise refuse to start.
        if (name == "ASAN_OPTIONS" && (value || AddressSanitized))
            options += (options.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
        if (!options.empty())
            words.push_back(name + "=" + options);
    }
    return words;
}

ProgramRun RunProgram(const std::string& folder, const std::string& program, const std::string& arguments,
                      const RunOptions& options)
{
    std::string command = "cd " + ShellQuoted(folder) + " && ";
    // A sanitized program reserves terabytes of address space for its
    // shadow memory at its start, so it runs without the data limit.
    if (options.DataLimitMb > 0 && !AddressSanitized)
        command += "ulimit -d " + std::to_string(options.DataLimitMb * 1024) + " && ";
    // timeout stops the whole process group, and a program that stays after
    // the polite signal is killed a few seconds later.
    if (options.TimeoutSeconds > 0)
        command += "timeout -k 5 " + std::to_string(options.TimeoutSeconds) + " ";
    command += "env -i PATH=/usr/bin:/bin HOME=" + ShellQuoted(options.Home);
    std::vector<std::string> words = options.Environment;
    std::optional<FixedDate> date;
    for (const std::string& word : SanitizerEnvironment())
        words.push_back(word);
    if (!options.Date.empty())
        for (const std::string& word : date.emplace(options.Date).Environment())
            words.push_back(word);
    for (const std::string& word : words)
        if (!word.empty())
            command += " " + ShellQuoted(word);
    command += " " + ShellQuoted(program) + " " + arguments + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // timeout ends with 124 after its polite signal and 137 after the kill.
    run.TimedOut = options.TimeoutSeconds > 0 && (run.Status == 124 || run.Status == 137);
    run.Out = ReadBytes(folder + "/out.txt");
    run.Err = ReadBytes(folder + "/err.txt");
    return run;
}

std::ostream& operator<<(std::ostream& out, const ProgramRun& run)
{
    out << (run.TimedOut ? "stopped by the time limit" : "status " + std::to_string(run.Status));
    return out << "\nstandard output:\n" << run.Out << "standard error:\n" << run.Err;
}

ProgramRun ProgramFixture::Start(const std::string& arguments, const RunOptions& options) const
{
    ProgramRun run = RunProgram(dir.Path(), program, arguments, options);
    if (run.TimedOut)
        ADD_FAILURE() << "dayspur " << arguments << " was still running after " << options.TimeoutSeconds
                      << " s, a window or a box waiting for a person; " << run;
    return run;
}

bool Loaded(const ProgramRun& run, const std::string& library)
{
    return run.Err.find("calling init: ") != std::string::npos && run.Err.find(library) != std::string::npos;
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
