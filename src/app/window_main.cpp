// The window part, libexec/dayspur/dayspur-window: the start-up work with its
// reminders in boxes (or notifications), then the window, or with "test" the
// start-up work alone, or the boxes that the program hands over. The program
// starts it in its own place once it knows that Qt is needed (main.cpp tells
// why).
#include "app/handover.h"
#include "commands/command_line.h"
#include "commands/terminal_run.h"
#include "host/paths.h"
#include "host/standard_streams.h"
#include "host/terminal_failure.h"
#include "host/text.h"
#include "host/translate.h"
#include "notify/desktop_notifications.h"
#include "notify/session_bus.h"
#include "once/once_run.h"
#include "once/shown_record.h"
#include "places/install_tree.h"
#include "places/record_path.h"
#include "places/settings_path.h"
#include "settings/settings.h"
#include "toolkit/prompts.h"
#include "toolkit/qt_prompts.h"
#include "toolkit/translated.h"
#include "window/form1.h"
#include "window/notified_start.h"
#include "window/one_window.h"
#include "window/pictures.h"

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The name of the display that was asked for, as a person gave it.
std::string DisplayName()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

// Qt ends the process with an abort when no platform can be started (a
// display that is named but does not answer, a platform plugin that is
// missing or cannot start), after lines of its own and of the display's
// libraries. While the application object is made, standard error is kept
// aside, and Qt's fatal message comes here instead: the display cannot be
// opened, and the program says so in its own line. Once the application
// object is made, what was kept aside is written after all.
class PlatformStart {
public:
    // cannotOpen is called in place of Qt's abort and must not return.
    explicit PlatformStart(void (*cannotOpen)()) : cannotOpen_(cannotOpen)
    {
        std::fflush(stderr);
        keptAside_ = ::memfd_create("dayspur-platform-start", MFD_CLOEXEC);
        standardError_ = keptAside_ < 0 ? -1 : ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (standardError_ >= 0)
            ::dup2(keptAside_, 2);
        current_ = this;
        previous_ = qInstallMessageHandler(&PlatformStart::Message);
    }

    ~PlatformStart()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
        if (!GiveBackStandardError()) {
            if (keptAside_ >= 0)
                ::close(keptAside_);
            return;
        }
        char buffer[4096];
        ssize_t got;
        ::lseek(keptAside_, 0, SEEK_SET);
        TextOut& err = StandardError();
        while (err && (got = ::read(keptAside_, buffer, sizeof buffer)) > 0)
            err << std::string_view(buffer, static_cast<std::size_t>(got));
        err.Flush();
        ::close(keptAside_);
    }

    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

private:
    bool GiveBackStandardError()
    {
        if (standardError_ < 0)
            return false;
        std::fflush(stderr);
        ::dup2(standardError_, 2);
        ::close(standardError_);
        standardError_ = -1;
        return true;
    }

    static void Message(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg || !current_) {
            previous_(type, context, text);
            return;
        }
        current_->GiveBackStandardError();
        current_->cannotOpen_();
    }

    void (*cannotOpen_)();
    int keptAside_ = -1;
    int standardError_ = -1;
    static inline PlatformStart* current_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

// What a start that cannot open its display does: "test" goes on in the
// terminal, as without a display; a window start ends with status 1.
struct Fallback {
    bool Test = false;
    std::vector<std::string> Terminal; // the window part's arguments for that
};
Fallback TheFallback;

[[noreturn]] void CannotOpenDisplay()
{
    if (!TheFallback.Test) {
        ReportTerminalFailure(StandardError(), "", Filled(Tr("cannot open the display %s"), {DisplayName()}));
        ::_exit(1);
    }
    ReportTerminalFailure(StandardError(), "",
                          Filled(Tr("cannot open the display %s; testing in the terminal"), {DisplayName()}));
    std::vector<char*> argv = ExecArguments(TheFallback.Terminal);
    ::execv("/proc/self/exe", argv.data());
    ReportTerminalFailure(StandardError(), "", Filled(Tr("cannot test in the terminal: %s"), {SystemMessage(errno)}));
    ::_exit(1);
}

// Qt sees the program's own arguments, as it would have in one executable:
// the name it was started by, then the arguments it handed over.
std::vector<const char*> GivenArguments(const char* self, const Handover& handover)
{
    std::vector<const char*> given = {self};
    given.reserve(handover.Arguments.size() + 1);
    for (const std::string& argument : handover.Arguments)
        given.push_back(argument.c_str());
    return given;
}

// The same as Qt takes them, ending in a null.
std::vector<char*> QtArguments(const std::vector<const char*>& given)
{
    std::vector<char*> arguments;
    arguments.reserve(given.size() + 1);
    for (const char* argument : given)
        arguments.push_back(const_cast<char*>(argument));
    arguments.push_back(nullptr);
    return arguments;
}

// Makes Qt's application object for the window. A display that cannot be
// opened ends the process in CannotOpenDisplay, after the fallback is set up
// for it.
std::unique_ptr<QApplication> StartApplication(const Handover& handover, const CommandLine& command,
                                               const std::string& settings, int& argc, char** argv)
{
    Handover inTerminal = handover;
    inTerminal.Settings = settings;
    inTerminal.Terminal = true;
    TheFallback = {command.Argument == "test", HandoverArguments(argv[0], inTerminal)};
    // Qt asks the session bus at its start (for a menu bar of the desktop's,
    // for assistive technology) and waits long for an answer; a bus that
    // does not answer within a short time is taken as none.
    if (!WhyBusSilent().empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBusAddress, 1);
    std::optional<PlatformStart> start(std::in_place, &CannotOpenDisplay);
    // Positions and sizes are pixels as designed at the desktop's scale: Qt
    // scales the whole window by the screen's ratio (under X11 from Xft.dpi,
    // as QT_SCALE_FACTOR would), fonts and controls in proportion.
    auto application = std::make_unique<QApplication>(argc, argv);
    start.reset();
    LoadQtTranslations(*application);
    QApplication::setApplicationName(QStringLiteral("Dayspur"));
    // Every box carries the program's icon, also one shown before the window
    // is made ("Dayspur is already running.").
    QApplication::setWindowIcon(MainIcon());
    return application;
}

// The start-up work in the window part, with its reminders in boxes or as
// notifications. With --once the record is held through the work and
// written once it is over, before the window shows.
void RunStartupWork(TForm1& form, QtPrompts& prompts, const CommandLine& command,
                    const std::optional<std::string>& shownRecord)
{
    std::optional<OnceRun> once;
    if (shownRecord)
        once.emplace(*shownRecord, ReadToday(), StandardError());
    OnceRun* const oncePointer = once ? &*once : nullptr;
    if (command.Notify) {
        DesktopNotifications desktop;
        FormCreateNotified(form, desktop, prompts, StandardError(), oncePointer);
    } else
        form.FormCreate({}, oncePointer);
    if (once)
        once->Finish();
}

void ShowWindow(TForm1& form, const CommandLine& command)
{
    form.FollowSessionEnd();
    if (command.Argument == "hide") {
        // Window managers may pass over the initial iconic state of a new
        // window, so the window is made an icon once it is mapped, without
        // being made the active window.
        form.setAttribute(Qt::WA_ShowWithoutActivating);
        form.show();
        QTimer::singleShot(0, &form, [&form] { form.showMinimized(); });
    } else
        form.show();
}

// The boxes handed over, in order. A reminder among them that the record
// still marks as the handing run's is recorded as shown once its box has
// been, each on its own: the record is held only for that write, never
// while a box waits, and a box this process never gets to show is left,
// with its dead mark, to the next start.
void ShowHandedBoxes(const Handover& handover, Prompts& prompts)
{
    std::optional<OnceRun> once;
    if (handover.Once)
        once.emplace(*handover.Once, StandardError());
    for (const BoxToShow& box : handover.Boxes) {
        if (box.Failure) {
            prompts.ShowFailure(box.Text);
            continue;
        }
        prompts.ShowInfo(box.Text);
        if (once) {
            once->Reached();
            once->RecordAnswers();
        }
    }
    if (once)
        once->Finish();
}

// The handed boxes as lines, where no display can be opened: lines in place
// of notifications may reach nobody, so the reminders among them are not
// recorded as shown, and the next start shows them.
int PrintHandedBoxes(const Handover& handover)
{
    const int status = PrintBoxes(handover.Boxes, StandardOutput(), StandardError());
    if (handover.Once)
        OnceRun(*handover.Once, StandardError()).Finish();
    return status;
}

// The start-up work and then the window, until it closes; with "test" the
// start-up work alone.
int RunWindowPart(QApplication& application, const Handover& handover, const CommandLine& command,
                  const std::string& settings, const std::optional<std::string>& shownRecord)
{
    QtPrompts prompts(handover.Caption.empty() ? FileNamePart(OwnExecutablePath()) : handover.Caption);
    if (!handover.Boxes.empty()) {
        ShowHandedBoxes(handover, prompts);
        return 0;
    }
    // One window for each settings file; "test" writes no settings and
    // takes no lock.
    const std::string file = GivenEventFile(command.Argument);
    OneWindow one(settings, PersonsSettingsFile(settings));
    if (command.Argument != "test") {
        if (std::optional<int> status = one.Claim(file, prompts))
            return *status;
    }
    TForm1 form(prompts, settings);
    RunStartupWork(form, prompts, command, shownRecord);
    if (command.Argument == "test")
        return 0;
    ShowWindow(form, command);
    one.Serve(form);
    if (!file.empty())
        QTimer::singleShot(0, &form, [&form, &file] { form.OpenGivenFile(file); });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN);
    StartTranslations(CatalogueFolderOf(OwnExecutablePath()));
    const Handover handover = ReadHandover(argc, argv);
    const std::vector<const char*> given = GivenArguments(argv[0], handover);
    const CommandLine command = ReadCommandLine(static_cast<int>(given.size()), given.data());
    if (!command.Unknown.empty())
        return ReportUnknownOption(command, StandardError());
    std::vector<char*> qtArguments = QtArguments(given);
    int qtArgc = static_cast<int>(given.size());

    const std::string settings = handover.Settings.empty() ? SettingsPath() : handover.Settings;
    std::optional<std::string> shownRecord;
    if (command.Once)
        shownRecord = ShownRecordPath(settings);
    if (handover.Terminal) {
        if (!handover.Boxes.empty())
            return PrintHandedBoxes(handover);
        DesktopNotifications desktop;
        return RunTerminalTest(settings, StandardOutput(), StandardError(),
                               command.Notify ? ToDesktop(desktop) : SendReminders(), shownRecord);
    }
    const std::unique_ptr<QApplication> application
        = StartApplication(handover, command, settings, qtArgc, qtArguments.data());
    return RunWindowPart(*application, handover, command, settings, shownRecord);
}
