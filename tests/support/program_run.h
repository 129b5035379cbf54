// The real dayspur binary, started as a person starts it from a shell: a copy
// of the built program in a folder of its own, run from that folder with a
// clean environment, its two streams caught in files there.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    int Status = -1;       // the exit status; -1 when a signal ended the run
    bool TimedOut = false; // the time limit stopped it: the program hung
    std::string Out, Err;
};

struct RunOptions {
    std::string Home = "/tmp";
    // NAME=value words put in the environment after PATH and HOME; empty
    // words are left out.
    std::vector<std::string> Environment = {};
    // The date and time faketime gives the program; empty for the real clock.
    std::string Date = "1997-03-10 12:00:00";
    // A run still going after this many seconds is stopped; 0 for no limit.
    // A window that should not have opened would wait for a person.
    int TimeoutSeconds = 0;
    // The most data the run may take, in megabytes; 0 for no limit.
    int DataLimitMb = 0;
};

// The build tree, as ctest gives it to the tests.
std::string BuildDir();

// text as one word for a POSIX shell.
std::string ShellQuoted(const std::string& text);

// Copies the built program into folder as an executable "dayspur", with its
// window part beside it; the copy keeps its settings file beside itself.
// Returns the copy's path.
std::string PlaceProgram(const std::string& folder);

// Writes a settings file of these lines, each ended with CR LF.
void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines);

// Runs program from folder with only PATH, HOME and the given words in its
// environment, so there is no display unless a word gives one. arguments are
// shell words, quoted as the caller means them. Standard input is empty;
// standard output and error go to out.txt and err.txt in folder.
ProgramRun RunProgram(const std::string& folder, const std::string& program, const std::string& arguments,
                      const RunOptions& options = {});

// Whether the dynamic loader's report on standard error (LD_DEBUG=libs)
// names library, once it reported anything at all.
bool Loaded(const ProgramRun& run, const std::string& library);

int LineCount(const std::string& text);
