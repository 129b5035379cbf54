#include "support/program_run.h"

#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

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
    // from any other.
    // from any other. The streams' files are there already, for a run as
    // an unprivileged person too.
    ::chmod(folder.c_str(), 0755);
    for (const char* stream : {"out.txt", "err.txt"}) {
        WriteBytes(folder + "/" + stream, "");
        ::chmod((folder + "/" + stream).c_str(), 0666);
    }
    for (const char* name : {"dayspur-window", "dayspur"}) {
        const std::string copy = folder + "/" + name;
        std::filesystem::copy_file(BuildDir() + "/src/app/" + name, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(copy.c_str(), 0755);
    }
    return folder + "/dayspur";
}

void WriteSettingsLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteBytes(path, text);
}

ProgramRun RunProgram(const std::string& folder, const std::string& program, const std::string& arguments,
                      const RunOptions& options)
{
    std::string command = "cd " + ShellQuoted(folder) + " && ";
    if (options.DataLimitMb > 0)
        command += "ulimit -d " + std::to_string(options.DataLimitMb * 1024) + " && ";
    command += "env -i PATH=/usr/bin:/bin HOME=" + ShellQuoted(options.Home);
    for (const std::string& word : options.Environment)
        if (!word.empty())
            command += " " + ShellQuoted(word);
    // timeout stops the whole process group, and a program that stays after
    // the polite signal is killed a few seconds later.
    if (options.TimeoutSeconds > 0)
        command += " timeout -k 5 " + std::to_string(options.TimeoutSeconds);
    if (!options.Date.empty())
        command += " faketime " + ShellQuoted(options.Date);
    command += " " + ShellQuoted(program) + " " + arguments + " </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.TimedOut = options.TimeoutSeconds > 0 && run.Status == 124;
    run.Out = ReadBytes(folder + "/out.txt");
    run.Err = ReadBytes(folder + "/err.txt");
    return run;
}

bool Loaded(const ProgramRun& run, const std::string& library)
{
    return run.Err.find("calling init: ") != std::string::npos && run.Err.find(library) != std::string::npos;
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
