// The program entry: the start-up work with its reminders, then the window,
// or with "test" the start-up work alone. Where no display can be opened,
// "test" runs in the terminal instead.
#include "startup/settings.h"
#include "startup/terminal_run.h"
#include "toolkit/qt_prompts.h"
#include "window/form1.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The first word of the command line: leading characters with codes 1 to 32
// are skipped, and the word runs to the next character with a code 0 to 32.
std::string FirstArgument(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32)
        ++start;
    std::size_t end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32)
        ++end;
    return line.substr(start, end - start);
}

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool DisplayAvailable()
{
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

class QtSessionEnd : public SessionEnd {
public:
    explicit QtSessionEnd(QSessionManager& manager) : manager_(manager) {}
    bool AllowsInteraction() override { return manager_.allowsInteraction(); }
private:
    QSessionManager& manager_;
};

} // namespace

int main(int argc, char** argv)
{
    std::string argument = FirstArgument(argc, argv);
    if (!DisplayAvailable()) {
        if (argument == "test")
            return RunTerminalTest(SettingsPath(), std::cout, std::cerr);
        std::cerr << "dayspur: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                     "\"dayspur test\" tests the listed event files in the terminal.\n";
        return 1;
    }

    // Positions and sizes are pixels as designed, on every display.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dayspur"));

    QtPrompts prompts;
    TForm1 form(prompts, SettingsPath());
    form.FormCreate();
    if (argument == "test")
        return 0;

    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
        QtSessionEnd session(manager);
        form.SessionEnding(session);
    });
    if (argument == "hide") {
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
