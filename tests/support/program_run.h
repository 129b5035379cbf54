// The real dayspur binary, started as a person starts it from a shell: a copy
// of the built program in a folder of its own, run from that folder with a
// clean environment, its two streams caught in files there. The date is
// fixed by preloading libfaketime, as tests/support/fixed_date.sh does for
// the shell tests.
#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

struct ProgramRun {
    int Status = -1;       // the exit status; -1 when a signal ended the run
    bool TimedOut = false; // the time limit stopped it: the program hung
    std::string Out, Err;
};

// The status and both streams, for a failure message.
std::ostream& operator<<(std::ostream& out, const ProgramRun& run);

struct RunOptions {
    std::string Home = "/tmp";
    // NAME=value words put in the environment after PATH and HOME; empty
    // words are left out.
    std::vector<std::string> Environment = {};
    // The moment the program's clock starts at, "YYYY-MM-DD hh:mm:ss" in
    // local time; empty for the real clock.
    std::string Date = "1997-03-10 12:00:00";
    // A run still going after this many seconds is stopped; 0 for no limit.
    // A window or a box that should not have opened would wait for a person.
    int TimeoutSeconds = 20;
    // The most data the run may take, in megabytes; 0 for no limit.
    int DataLimitMb = 0;
};

// The build tree, as ctest gives it to the tests.
std::string BuildDir();

// A program's clock started at a date ("YYYY-MM-DD hh:mm:ss", local time)
// and running on from there, for as long as the guard lives: its Environment
// words preload libfaketime with FAKETIME set to the offset from now, and
// leave the monotonic clock alone so that event loops keep their timers. The
// library's semaphore and counter in /dev/shm are the guard's own, under
// names of their own, which it removes. The faketime wrapper names them after
// its process number and fails when a stopped run left that pair; without a
// pair given, the library makes one named so itself, which every exec, _exit
// and kill leaves behind, and fails on a counter whose semaphore is gone.
class FixedDate {
public:
    explicit FixedDate(const std::string& date);
    ~FixedDate();
    FixedDate(const FixedDate&) = delete;
    FixedDate& operator=(const FixedDate&) = delete;
    const std::vector<std::string>& Environment() const { return environment_; }

private:
    std::string semaphore_, counter_;
    std::vector<std::string> environment_;
};

// The sanitizers' options of the tests' own environment, which every run
// carries over, so that a sanitized program runs as the tests do.
std::vector<std::string> SanitizerEnvironment();

// text as one word for a POSIX shell.
std::string ShellQuoted(const std::string& text);

// Copies the built program into folder as an executable "dayspur", with its
// window part and the message catalogues ("locale") beside it; the copy
// keeps its settings file beside itself.
// Returns the copy's path.
std::string PlaceProgram(const std::string& folder);

// Runs program from folder with only PATH, HOME, the given words and the
// sanitizers' options in its environment, so there is no display unless a
// word gives one. arguments are
// shell words, quoted as the caller means them. Standard input is empty;
// standard output and error go to out.txt and err.txt in folder.
ProgramRun RunProgram(const std::string& folder, const std::string& program, const std::string& arguments,
                      const RunOptions& options = {});

// Whether the dynamic loader's report on standard error (LD_DEBUG=libs)
// names library, once it reported anything at all.
bool Loaded(const ProgramRun& run, const std::string& library);

int LineCount(const std::string& text);

// A copy of the built program in a fresh folder of its own, which also holds
// its settings file and the event files a test makes there.
class ProgramFixture : public ::testing::Test {
protected:
    std::string Settings() const { return dir.File("dayspur.dat"); }
    void SettingsLines(const std::vector<std::string>& lines) const { WriteSettingsLines(Settings(), lines); }
    std::string EventFile(const std::string& name, const std::vector<EventEntry>& events) const
    {
        return MakeEventFile(dir.File(name), events);
    }

    // Runs the copy from its folder with these shell words as arguments: a
    // clean environment with no display, 10 March 1997 at noon, stopped when
    // it runs past the time limit, which fails the test with what was seen.
    ProgramRun Start(const std::string& arguments, const RunOptions& options = {}) const;

    TempDir dir;
    const std::string program = PlaceProgram(dir.Path());
};
