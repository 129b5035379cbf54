// The real dayspur binary when what it writes cannot arrive: standard output
// or error closed, a full disk, a reader that went away. A terminal run then
// ends with status 1, never as a success, and a file the program opens never
// takes the place of a closed descriptor.
#include "support/program_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Where one of the program's streams goes.
enum class Stream { File, Closed, Full, BrokenPipe };

const char* NameOf(Stream stream)
{
    switch (stream) {
    case Stream::File:
        return "a file";
    case Stream::Closed:
        return "closed";
    case Stream::Full:
        return "a full disk";
    case Stream::BrokenPipe:
        return "a pipe whose reader is gone";
    }
    return "";
}

class LostOutput : public ProgramFixture {
protected:
    // Starts the program with one word of arguments, its standard output and
    // error as given (a file is out.txt or err.txt in its folder), and
    // returns its status; -1 when a signal ended it. A watchdog ends a run
    // that hangs.
    int Run(const std::string& argument, Stream out, Stream err) const
    {
        // The real clock: a preloaded library that fixes the date would take
        // a closed descriptor of its own before the program starts.
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + dir.Path()};
        // Made before the fork: the child only takes its descriptors.
        int ends[2][2] = {{-1, -1}, {-1, -1}};
        const Stream streams[2] = {out, err};
        for (int i = 0; i < 2; ++i)
            if (streams[i] == Stream::BrokenPipe && ::pipe(ends[i]) == 0)
                ::close(ends[i][0]);
        pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            if (::chdir(dir.Path().c_str()) != 0)
                ::_exit(126);
            // Every file is opened before any descriptor is closed, so that
            // none of them takes a closed one's number here.
            int targets[3] = {::open("/dev/null", O_RDONLY), -1, -1};
            for (int i = 0; i < 2; ++i) {
                switch (streams[i]) {
                case Stream::File:
                    targets[i + 1] = ::open(i == 0 ? "out.txt" : "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    break;
                case Stream::Full:
                    targets[i + 1] = ::open("/dev/full", O_WRONLY);
                    break;
                case Stream::BrokenPipe:
                    targets[i + 1] = ends[i][1];
                    break;
                case Stream::Closed:
                    break;
                }
            }
            for (int& target : targets)
                target = target < 0 ? -1 : ::fcntl(target, F_DUPFD, 64);
            for (int fd = 0; fd <= 2; ++fd) {
                if (targets[fd] < 0)
                    ::close(fd);
                else
                    ::dup2(targets[fd], fd);
            }
            for (int fd = 3; fd < 128; ++fd)
                ::close(fd);
            std::vector<char*> env;
            for (std::string& word : environment)
                env.push_back(word.data());
            env.push_back(nullptr);
            std::string name = argument;
            char* argv[] = {const_cast<char*>(program.c_str()), name.data(), nullptr};
            ::execve(program.c_str(), argv, env.data());
            ::_exit(127);
        }
        for (auto& pair : ends)
            if (pair[1] >= 0)
                ::close(pair[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// An event whose anniversary is today, by the real clock, and its reminder.
struct DueToday {
    TDateTime date;
    std::string line;
};

DueToday EventDueToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm today {};
    ::localtime_r(&now, &today);
    // A leap year, so that 29 February is a day of it too.
    return {SerialOfDay(1988, today.tm_mon + 1, today.tm_mday),
            "Ann's birthday (" + std::to_string(today.tm_year + 1900 - 1988) + ")\n"};
}

} // namespace

TEST_F(LostOutput, AnOutputThatCannotBeWrittenEndsWithStatusOne)
{
    // One reminder due, and a current event file that cannot be read: a
    // line on each stream.
    EventFile("due.evt", {{"Ann's birthday", EventDueToday().date}});
    WriteBytes(dir.File("short.evt"), "not a whole record");
    SettingsLines({dir.File("short.evt"), "3", "3", "F", "F", "T", dir.File("due.evt")});
    const std::string settings = ReadBytes(Settings());
    struct Case {
        const char* argument;
        Stream out, err;
        int status;
    };
    const Case cases[] = {
        {"test", Stream::Closed, Stream::File, 1},     {"test", Stream::Full, Stream::File, 1},
        {"test", Stream::BrokenPipe, Stream::File, 1}, {"--help", Stream::Closed, Stream::File, 1},
        {"--help", Stream::Full, Stream::File, 1},     {"--help", Stream::BrokenPipe, Stream::File, 1},
        {"--version", Stream::Full, Stream::File, 1},  {"--help", Stream::File, Stream::Closed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + ", standard output " + NameOf(c.out) + ", standard error "
                     + NameOf(c.err));
        ::unlink(dir.File("err.txt").c_str());
        EXPECT_EQ(Run(c.argument, c.out, c.err), c.status);
        EXPECT_EQ(ReadBytes(Settings()), settings) << "nothing was written into the settings file";
        if (c.err == Stream::File && std::string(c.argument) == "test") {
            EXPECT_NE(ReadBytes(dir.File("err.txt"))
                          .find("dayspur: the reminders could not be written to standard output.\n"),
                      std::string::npos)
                << ReadBytes(dir.File("err.txt"));
        }
    }
}

// Where no failure is to be reported nothing goes to standard error, and a
// closed one costs nothing; the lines on standard output arrive.
TEST_F(LostOutput, AClosedStreamThatNothingIsWrittenToIsNoFailure)
{
    const DueToday due = EventDueToday();
    EventFile("due.evt", {{"Ann's birthday", due.date}});
    SettingsLines({"", "3", "3", "F", "F", "T", dir.File("due.evt")});
    EXPECT_EQ(Run("test", Stream::File, Stream::Closed), 0);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), due.line);
}
