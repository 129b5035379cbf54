/*
 * Starts a D-Bus daemon and a notification service as child processes of a test and reads back
 * what the service was sent. Each child's standard output comes through a pipe, and its first line
 * is waited for: the daemon's gives the bus address, the service's says it is ready. The service
 * gets that address in its environment, so the bus has to be up first. From then on, tests learn
 * of calls only through the record file and its suffixed companions, which the service is told of
 * on its command line.
 */
#include "dbus/private_bus.h"

#include "support/test_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> NotificationServiceCommand(const std::string& record, const ServiceOptions& options)
{
    return {DAYSPUR_NOTIFICATION_SERVICE,    record,      std::to_string(options.FailFrom), options.Capabilities,
            std::to_string(options.DelayMs), options.Name};
}

// A file that does not exist counts as no lines, so nothing recorded yet reads as 0.
int LinesIn(const std::string& path)
{
    const std::string lines = Exists(path) ? ReadBytes(path) : "";
    return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

// Goes left to right and takes each backslash together with the character after it, so an escaped
// backslash followed by an n stays a backslash and an n and does not become a newline. A lone
// backslash at the end is kept.
std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            char next = field[++i];
            text += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else
            text += field[i];
    }
    return text;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile,
                           const std::vector<std::string>& environment, unsigned limitSeconds)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    // Taken before the fork so that the child can tell whether its parent is already gone: the
    // death signal is sent only for a parent that ends after prctl was called.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("no fork");
    if (pid_ == 0) {
        // Killed when the test process ends, even by SIGKILL; and an alarm,
        // kept across exec, ends it after the limit whatever the test does.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::alarm(limitSeconds);
        ::dup2(pipe[1], STDOUT_FILENO);
        int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (error >= 0)
            ::dup2(error, STDERR_FILENO);
        // putenv keeps the pointer and copies nothing; the strings last until exec replaces the
        // process. They are added to the inherited environment and replace variables of the same
        // name.
        for (const std::string& setting : environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    output_ = pipe[0];
}

ChildProcess::~ChildProcess()
{
    Stop();
    if (output_ >= 0)
        ::close(output_);
}

// Returns the next line without its newline, or an empty string on timeout, error or end of
// output, so an empty line looks the same as a failure. Bytes after the newline, or of a line not
// yet complete, stay in buffer_ for the next call.
std::string ChildProcess::ReadLine(int timeoutMs)
{
    timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The limit covers the whole call, not each read. With 10000 ms, a start at 5.9 s and now
        // 7.1 s, this is 10000 - (2000 - 800) = 8800.
        int left = timeoutMs
                   - static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
        pollfd wait {output_, POLLIN, 0};
        // The check on left comes first because poll takes a negative timeout as waiting for ever.
        if (left <= 0 || ::poll(&wait, 1, left) <= 0)
            return {};
        char bytes[256];
        ssize_t got = ::read(output_, bytes, sizeof bytes);
        if (got <= 0)
            return {};
        buffer_.append(bytes, static_cast<std::size_t>(got));
    }
}

void ChildProcess::Signal(int signal) const
{
    if (pid_ > 0)
        ::kill(pid_, signal);
}

// SIGCONT follows SIGTERM because a child stopped by SIGSTOP would not act on SIGTERM until
// continued. After 50 waits of 100 ms, about 5 seconds, SIGKILL ends it, and waitpid reaps it
// either way.
void ChildProcess::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit Stop; kill with -1
    // would signal every process it may.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::kill(pid_, SIGCONT);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        ::usleep(100000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// The configuration is written while daemon_ is being initialised, so it is there before the
// daemon starts. With --nofork the daemon stays the direct child, which Freeze, Thaw and Stop need
// in order to signal the right process.
PrivateBus::PrivateBus(const std::string& folder)
    : daemon_(
        [&folder] {
            const std::string config = folder + "/bus.conf";
            WriteBytes(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:dir="
                                   + folder
                                   + "</listen>\n"
                                     "  <auth>EXTERNAL</auth>\n"
                                     "  <policy context=\"default\">\n"
                                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                     "    <allow eavesdrop=\"true\"/>\n"
                                     "    <allow own=\"*\"/>\n"
                                     "  </policy>\n"
                                     "</busconfig>\n");
            return std::vector<std::string> {"dbus-daemon", "--config-file=" + config, "--print-address", "--nofork",
                                             "--nopidfile"};
        }(),
        folder + "/bus.log")
{
    address_ = daemon_.ReadLine(10000);
    if (address_.empty())
        throw std::runtime_error("dbus-daemon gave no address: " + ReadBytes(folder + "/bus.log"));
}

// A stopped daemon keeps its sockets open, so clients may still connect but get no answer. Thaw
// does nothing to one that is running.
void PrivateBus::Freeze() const { daemon_.Signal(SIGSTOP); }

void PrivateBus::Thaw() const { daemon_.Signal(SIGCONT); }

NotificationService::NotificationService(const PrivateBus& bus, const std::string& folder, int failFrom,
                                         const std::string& capabilities)
    : NotificationService(bus, folder, ServiceOptions {.FailFrom = failFrom, .Capabilities = capabilities})
{
}

// The command for service_ uses record_, so record_ has to be declared before service_ in the
// class.
NotificationService::NotificationService(const PrivateBus& bus, const std::string& folder,
                                         const ServiceOptions& options)
    : record_(folder + "/notify-calls.txt"),
      service_(NotificationServiceCommand(record_, options), folder + "/notification_service.log",
               {"DBUS_SESSION_BUS_ADDRESS=" + bus.Address(), "QT_QPA_PLATFORM=offscreen"})
{
    std::string ready = service_.ReadLine(10000);
    if (ready != "ready")
        throw std::runtime_error("the notification service did not start: "
                                 + ReadBytes(folder + "/notification_service.log"));
}

// Gives the calls in the order of the record's lines, or none if there is no record yet.
std::vector<NotifyCall> NotificationService::Calls() const
{
    std::vector<NotifyCall> calls;
    std::istringstream lines(Exists(record_) ? ReadBytes(record_) : "");
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // Split at the tabs first and unescaped after, so a tab inside a summary or body does
            // not start a new field.
            fields.push_back(Unescaped(line.substr(start, tab == std::string::npos ? tab : tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Pads a short line with empty fields, so that the eight indexes below are valid.
        fields.resize(8);
        calls.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]});
    }
    return calls;
}

std::vector<std::string> NotificationService::Order() const
{
    std::vector<std::string> order;
    std::istringstream lines(Exists(record_ + ".order") ? ReadBytes(record_ + ".order") : "");
    for (std::string line; std::getline(lines, line);)
        order.push_back(line);
    return order;
}

void NotificationService::Freeze() const { service_.Signal(SIGSTOP); }

void NotificationService::Thaw() const { service_.Signal(SIGCONT); }

int NotificationService::Refused() const { return LinesIn(record_ + ".refused"); }

int NotificationService::CapabilityQueries() const { return LinesIn(record_ + ".capabilities"); }

// Deleting the files is enough to start afresh, since the readers take a missing one as empty. The
// service itself runs on, and its numbering with it: after "notify 3" and a Forget, the tests
// expect "notify 4".
void NotificationService::Forget() const
{
    for (const char* suffix : {"", ".refused", ".capabilities", ".order"})
        ::unlink((record_ + suffix).c_str());
}

// The fields stand in the same order as Calls() fills them, so whole calls can be compared.
NotifyCall ExpectedCall(const std::string& summary, const std::string& body)
{
    return {"Dayspur", "0", "org.dayspur.dayspur", summary, body, "0", ReminderHints, "0"};
}
