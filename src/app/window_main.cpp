// The window part of the program: the start-up work with its reminders in
// boxes (or notifications), then the window, or with "test" the start-up work
// alone. The program entry opens this module only once it knows that a window
// is to be shown.
#include "app/window_entry.h"
#include "notify/desktop_notifications.h"
#include "startup/settings.h"
#include "startup/settings_path.h"
#include "toolkit/qt_prompts.h"
#include "window/form1.h"
#include "window/one_window.h"
#include "window/session_end.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

int DayspurRunWindow(int argc, char** argv, const char* firstArgument, bool notify)
{
    const std::string argument = firstArgument;
    // Positions and sizes are pixels as designed, on every display.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dayspur"));

    QtPrompts prompts;
    const std::string settingsPath = SettingsPath();
    // One window for each settings file; "test" writes no settings and
    // takes no lock.
    const std::string file = GivenEventFile(argument);
    OneWindow one(settingsPath, PersonsSettingsFile(settingsPath));
    if (argument != "test") {
        if (std::optional<int> status = one.Claim(file, prompts))
            return *status;
    }
    TForm1 form(prompts, settingsPath);
    if (notify) {
        // Only the start-up work's reminders become notifications; the Test
        // command, asked for in the window, still shows its boxes.
        DesktopNotifications desktop;
        DesktopReminders reminders(ToDesktop(desktop), [&prompts](const std::string& text) { prompts.ShowInfo(text); },
                                   std::cerr, "in boxes");
        form.FormCreate(reminders.Gather());
        reminders.Send();
    } else
        form.FormCreate();
    if (argument == "test")
        return 0;

    FollowSessionEnd(application, form);
    if (argument == "hide") {
        // Window managers may pass over the initial iconic state of a new
        // window, so the window is made an icon once it is mapped, without
        // being made the active window.
        form.setAttribute(Qt::WA_ShowWithoutActivating);
        form.show();
        QTimer::singleShot(0, &form, [&form] { form.showMinimized(); });
    } else
        form.show();
    one.Serve(form);
    if (!file.empty())
        QTimer::singleShot(0, &form, [&form, &file] { form.OpenGivenFile(file); });
    return application.exec();
}
