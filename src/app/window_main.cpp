// The window part, libexec/dayspur/dayspur-window: the start-up work with its
// reminders in boxes (or notifications), then the window, or with "test" the
// start-up work alone. The program starts it in its own place once it knows
// that Qt is needed (main.cpp tells why); without a display it runs
// "test --notify" here, with Qt's D-Bus part and no window.
#include "app/handover.h"
#include "host/paths.h"
#include "host/session_bus.h"
#include "notify/desktop_notifications.h"
#include "startup/command_line.h"
#include "startup/settings.h"
#include "startup/terminal_run.h"
#include "toolkit/qt_prompts.h"
#include "window/form1.h"
#include "window/session_end.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// "test --notify" without a display. Qt's application object and the bus are
// made once there are reminders to send, so a run with nothing due never
// opens the bus.
int RunTerminalNotified(const std::string& settings, int& argc, char** argv)
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<DesktopNotifications> desktop;
    const int status = RunTerminalTest(settings, std::cout, std::cerr, [&](const std::vector<std::string>& texts) {
        if (!desktop) {
            application = std::make_unique<QCoreApplication>(argc, argv);
            desktop = std::make_unique<DesktopNotifications>();
        }
        return desktop->Notify(texts);
    });
    if (desktop) {
        // Once Qt's D-Bus part has run, its own thread may still be reading
        // from the bus while Qt is taken down, and Qt then prints warnings
        // of its own on standard error. Nothing is left to do or to write but
        // the streams, so the run ends here, without that teardown.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const Handover handover = ReadHandover(argc, argv);
    // Qt sees the program's own arguments, as it would have in one
    // executable.
    std::vector<const char*> given = {argv[0]};
    for (const std::string& argument : handover.Arguments)
        given.push_back(argument.c_str());
    const CommandLine command = ReadCommandLine(static_cast<int>(given.size()), given.data());
    std::vector<char*> qtArguments;
    for (const char* argument : given)
        qtArguments.push_back(const_cast<char*>(argument));
    qtArguments.push_back(nullptr);
    int qtArgc = static_cast<int>(given.size());

    const std::string settings = handover.Settings.empty() ? SettingsPath() : handover.Settings;
    if (handover.Terminal)
        return RunTerminalNotified(settings, qtArgc, qtArguments.data());

    // Positions and sizes are pixels as designed, on every display.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    // Qt asks the session bus at its start (for a menu bar of the desktop's,
    // for assistive technology) and waits long for an answer; a bus that
    // does not answer within a short time is taken as none.
    if (!WhyBusSilent().empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBusAddress, 1);
    QApplication application(qtArgc, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("Dayspur"));

    QtPrompts prompts(handover.Caption.empty() ? FileNamePart(OwnExecutablePath()) : handover.Caption);
    TForm1 form(prompts, settings);
    if (command.Notify) {
        // Only the start-up work's reminders become notifications; the Test
        // command, asked for in the window, still shows its boxes.
        DesktopNotifications desktop;
        DesktopReminders reminders(ToDesktop(desktop), [&prompts](const std::string& text) { prompts.ShowInfo(text); },
                                   std::cerr, "in boxes");
        form.FormCreate(reminders.Gather());
        reminders.Send();
    } else
        form.FormCreate();
    if (command.Argument == "test")
        return 0;

    FollowSessionEnd(application, form);
    if (command.Argument == "hide") {
        // Window managers may pass over the initial iconic state of a new
        // window, so the window is made an icon once it is mapped, without
        // being made the active window.
        form.setAttribute(Qt::WA_ShowWithoutActivating);
        form.show();
        QTimer::singleShot(0, &form, [&form] { form.showMinimized(); });
    } else
        form.show();
    return application.exec();
}
