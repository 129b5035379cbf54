// A private session bus and a notification service of the tests' own, each a
// real process. Neither can outlive the test that started it: each is killed
// when the test process ends, however it ends, and by an alarm after a time
// limit; the guards stop them at once when they go out of scope.
#pragma once

#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// A program started with its standard output on a pipe and its standard
// error to a file.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile,
                 const std::vector<std::string>& environment = {}, unsigned limitSeconds = 120);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line end, or empty when none
    // came within the time.
    std::string ReadLine(int timeoutMs);
    // Ends it: SIGTERM, and SIGKILL when it has not ended within a few
    // seconds. Does nothing the second time.
    void Stop();
    void Signal(int signal) const;

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// dbus-daemon on a session bus of its own, listening in the given folder,
// with no service files, so nothing on it is started on demand.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder);
    const std::string& Address() const { return address_; }
    // Stops the daemon where it stands, as SIGSTOP does (it keeps taking
    // connections, and answers none), or lets it go on.
    void Freeze() const;
    void Thaw() const;

private:
    ChildProcess daemon_;
    std::string address_;
};

// One Notify call as the service recorded it. Hints holds each hint as
// "name:signature=value", sorted by name and separated by ";".
struct NotifyCall {
    std::string AppName, ReplacesId, AppIcon, Summary, Body, Actions, Hints, ExpireTimeout;
    bool operator==(const NotifyCall&) const = default;
};

// How a failing test shows a call.
inline void PrintTo(const NotifyCall& call, std::ostream* out)
{
    *out << '{';
    for (const std::string* field : {&call.AppName, &call.ReplacesId, &call.AppIcon, &call.Summary, &call.Body,
                                     &call.Actions, &call.Hints, &call.ExpireTimeout})
        *out << '"' << *field << (field == &call.ExpireTimeout ? "\"" : "\", ");
    *out << '}';
}

// The tests' notification service on the bus, recording to a file in the
// folder. It advertises the capabilities given (names separated by ","),
// from call number failFrom on (when above 0) it answers Notify with an
// error, and it answers each Notify delayMs after the call came. The
// numbers it gives its notifications count its Notify calls from 1. Given a
// name, it owns that name instead.
struct ServiceOptions {
    int FailFrom = 0;
    std::string Capabilities = "body,body-markup";
    int DelayMs = 0;
    std::string Name = "org.freedesktop.Notifications";
};

class NotificationService {
public:
    NotificationService(const PrivateBus& bus, const std::string& folder, int failFrom = 0,
                        const std::string& capabilities = "body,body-markup");
    NotificationService(const PrivateBus& bus, const std::string& folder, const ServiceOptions& options);
    std::vector<NotifyCall> Calls() const;
    // Each Notify and CloseNotification in the order they came: "notify ID"
    // and "close ID".
    std::vector<std::string> Order() const;
    // Stops it where it stands, as SIGSTOP does, or lets it go on.
    void Freeze() const;
    void Thaw() const;
    // How many Notify calls it answered with an error.
    int Refused() const;
    // How many times it was asked for its capabilities.
    int CapabilityQueries() const;
    void Forget() const;

private:
    std::string record_;
    ChildProcess service_;
};

// The hints of every reminder's notification.
inline const char ReminderHints[] = "desktop-entry:s=org.dayspur.dayspur;urgency:y=1";

// The call that a reminder's notification should be.
NotifyCall ExpectedCall(const std::string& summary, const std::string& body = "");
