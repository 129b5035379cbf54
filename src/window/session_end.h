// The ends of a session that reach the window without a close: a desktop
// shutdown, and the signals that end a program. The session manager (over
// the X session protocol) first asks every program for its data; Qt passes
// that on as QGuiApplication::commitDataRequest. Once every program has
// answered, the shutdown either goes through, and the session manager's quit
// reaches the application as a Quit event, or it is called off, of which Qt
// says nothing. A session without a save phase, a closed terminal or a
// service manager sends SIGTERM or SIGHUP instead.
#pragma once

#include "window/form1.h"

#include <QObject>

#include <functional>

class QSessionManager;
class QSocketNotifier;

// The session manager as the window sees it, while it asks for the data.
class ManagerSessionEnd : public SessionEnd {
public:
    explicit ManagerSessionEnd(QSessionManager& manager) : manager_(manager) { }
    bool AllowsInteraction() override;
    void Cancel() override;

private:
    QSessionManager& manager_;
};

// SIGTERM and SIGHUP, heard in the event loop. The handler only writes the
// signal's number to a pipe; a notifier on its other end calls ended, so the
// work is done where the program may do anything. One watch at a time; it
// puts back the handlers it found when it goes.
class EndSignals : public QObject {
public:
    EndSignals(std::function<void()> ended, QObject* parent);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

private:
    std::function<void()> ended_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
