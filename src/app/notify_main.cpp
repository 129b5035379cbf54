// The notification part for the terminal: the desktop's notification service
// with Qt's application object that its bus connection wants, and nothing of
// the window.
#include "app/notify_entry.h"
#include "notify/desktop_notifications.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

// Qt's application object keeps referring to argc and argv, so they live beside it. Members are
// destroyed in reverse order: desktop goes before application, and application before argc and
// argv.
struct DayspurNotifications {
    int argc = 1;
    char name[8] = "dayspur";
    // Points into this same object, which therefore must not be moved once made.
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<DesktopNotifications> desktop;
    std::string why;
};

DayspurNotifications* DayspurOpenNotifications()
{
    auto notifications = std::make_unique<DayspurNotifications>();
    // Qt allows one application object per process, so an existing one is used and application
    // stays null.
    if (!QCoreApplication::instance())
        notifications->application = std::make_unique<QCoreApplication>(notifications->argc, notifications->argv);
    notifications->desktop = std::make_unique<DesktopNotifications>();
    return notifications.release();
}

const char* DayspurSendNotifications(DayspurNotifications* notifications, const char* const* texts,
                                     const unsigned long* sizes, unsigned long count, unsigned long* taken)
{
    std::vector<std::string> reminders;
    reminders.reserve(count);
    for (unsigned long i = 0; i < count; ++i)
        reminders.emplace_back(texts[i], sizes[i]);
    DesktopAnswer answer = notifications->desktop->Notify(reminders);
    *taken = answer.Taken;
    // Kept in the object because answer ends with this call, while the caller still reads the
    // returned pointer.
    notifications->why = answer.Why;
    return answer.Taken >= count ? nullptr : notifications->why.c_str();
}
