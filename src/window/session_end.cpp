/*
 * Puts the window's session questions to Qt's session manager, and carries SIGTERM and SIGHUP from
 * a handler through a pipe into the event loop.
 */
#include "window/session_end.h"

#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool ManagerSessionEnd::AllowsInteraction() { return manager_.allowsInteraction(); }

void ManagerSessionEnd::Cancel() { manager_.cancel(); }

namespace {

constexpr int Watched[] = {SIGTERM, SIGHUP};
int signalPipe = -1;
struct sigaction previous[sizeof Watched / sizeof Watched[0]];

extern "C" void NoteSignal(int number)
{
    // The write may change errno under the code that the signal interrupted.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a signal that is still to be heard.
    [[maybe_unused]] ssize_t written = ::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::function<void()> ended, QObject* parent) : QObject(parent), ended_(std::move(ended))
{
    // Non-blocking, so a full pipe cannot hang the handler and the draining read ends; on failure
    // pipe_ keeps its -1, which the destructor checks.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalPipe = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Emptied first, so SIGHUP and SIGTERM arriving together make one call of ended_.
        while (::read(pipe_[0], bytes, sizeof bytes) > 0) { }
        ended_();
    });
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &action, &previous[i]);
}

EndSignals::~EndSignals()
{
    if (pipe_[0] < 0)
        return;
    // The old handlers return before the pipe closes, or a late signal would write to a closed
    // descriptor.
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &previous[i], nullptr);
    signalPipe = -1;
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}
