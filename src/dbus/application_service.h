// The window's presence on the session bus. The installed program's window
// owns the name org.dayspur.dayspur, the application id, and serves the
// desktop's application interface, org.freedesktop.Application, at
// /org/dayspur/dayspur: Activate brings the window to the front, Open opens
// an event file in it. The launcher (DBusActivatable) and a second start of
// the program reach the window that way.
#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ApplicationService : public QObject {
    Q_OBJECT
public:
    // The session bus that the environment names, or a bus at the given
    // address.
    explicit ApplicationService(std::string busAddress = {});
    ~ApplicationService() override;

    // Takes the name and serves the interface. Returns an empty text when
    // the name is ours, otherwise why not.
    std::string Register();

    // What Activate and Open do, each run from the event loop after the
    // call was answered, so a caller never waits for a person. Until they
    // are set, an Activate is dropped (the window is still to be shown) and
    // the files of Open calls are kept, then opened in turn.
    void Serve(std::function<void()> activate, std::function<void(const std::string& path)> open);

    // Called by the interface.
    void Activated();
    void Opened(const std::vector<std::string>& paths);

private:
    std::string address_;
    std::optional<QDBusConnection> bus_;
    std::function<void()> activate_;
    std::function<void(const std::string&)> open_;
    std::vector<std::string> waiting_;
};

// What came of handing a start over to the window that owns the name.
enum class HandOver {
    Done,    // the window answered: it comes to the front or opens the file
    NoOwner, // the bus answered, but no window owns the name (yet)
    NoBus,   // no session bus, or the call failed
};

// Asks the window that owns the name to come to the front or, given a path,
// to open that file, waiting up to timeoutMs for its answer (the window
// answers at once and does the work afterwards; one that does not answer in
// time is taken as not reachable, NoBus). The bus never starts a program for
// the call.
HandOver HandOverToWindow(const std::string& path, const std::string& busAddress = {}, int timeoutMs = 2500);
