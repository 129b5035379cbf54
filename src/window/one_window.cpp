#include "window/one_window.h"

#include "host/translate.h"
#include "toolkit/prompts.h"
#include "window/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

const char* const AlreadyRunning = TrMark("Dayspur is already running");

namespace {

// A start that finds the lock held hands over to the window within this
// time, or says that Dayspur is already running: the window that holds the
// lock may be stopped, or hung. A window that has just taken the lock takes
// the name a moment later, well within it.
const int HandOverMs = 2500;
const int NameRetryMs = 100;
// An opening waits while a box or dialog of the window is up.
const int BusyRetryMs = 200;

// Runs work once no box, dialog or menu of the program is up, so that a
// file opened from outside never cuts into a command in progress.
void WhenIdle(const QPointer<TForm1>& form, std::function<void()> work)
{
    if (!form)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(BusyRetryMs, form,
                           [form, work = std::move(work)]() mutable { WhenIdle(form, std::move(work)); });
        return;
    }
    work();
}

} // namespace

std::string GivenEventFile(const std::string& argument)
{
    if (argument.empty() || argument == "test" || argument == "hide")
        return {};
    struct stat info { };
    if (::stat(argument.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    if (argument.front() == '/')
        return argument;
    // The window that opens it may have another working folder.
    char folder[4096];
    if (!::getcwd(folder, sizeof folder))
        return {};
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    std::string rest = argument;
    while (rest.rfind("./", 0) == 0)
        rest.erase(0, 2);
    return path + rest;
}

OneWindow::OneWindow(std::string settingsPath, bool onBus, std::string busAddress)
    : settingsPath_(std::move(settingsPath)),
      onBus_(onBus),
      busAddress_(std::move(busAddress))
{
}

OneWindow::~OneWindow() = default;

std::optional<int> OneWindow::Claim(const std::string& file, Prompts& prompts)
{
    lock_ = std::make_unique<WindowLock>(settingsPath_);
    QElapsedTimer waited;
    waited.start();
    while (lock_->Result() == WindowLock::State::Held) {
        if (!onBus_)
            break;
        const HandOver handOver = HandOverToWindow(file, busAddress_, HandOverMs - static_cast<int>(waited.elapsed()));
        if (handOver == HandOver::Done)
            return 0;
        if (handOver == HandOver::NoBus || waited.elapsed() + NameRetryMs >= HandOverMs)
            break;
        QThread::msleep(NameRetryMs);
        // The other window may have ended meanwhile.
        lock_->TryAgain();
    }
    if (lock_->Result() == WindowLock::State::Held) {
        prompts.ShowFailure(Tr(AlreadyRunning));
        return 1;
    }
    if (onBus_) {
        // The name is taken before the start-up work, whose boxes may wait
        // for a person: the desktop that started this program for its name
        // waits only so long for it.
        service_ = std::make_unique<ApplicationService>(busAddress_);
        // Without a bus, or with the name owned by a window of other
        // settings, this window is only not reachable there.
        if (!service_->Register().empty())
            service_.reset();
    }
    return std::nullopt;
}

void OneWindow::Serve(TForm1& form)
{
    if (!service_)
        return;
    QPointer<TForm1> window(&form);
    service_->Serve(
        [window] {
            if (window)
                window->BringToFront();
        },
        [window](const std::string& path) {
            if (!window)
                return;
            window->BringToFront();
            WhenIdle(window, [window, path] { window->OpenGivenFile(path); });
        });
}
