// The desktop's notification service, reached over the session bus: one
// reminder becomes one notification from "Dayspur" with the program's icon,
// shown for as long as the service shows notifications, with nothing to
// answer. The service may read a subset of markup in the body, so the
// reminder text goes there with its markup characters escaped.
#pragma once

#include "startup/desktop_reminders.h"

#include <QDBusConnection>
#include <QString>

#include <iosfwd>
#include <optional>
#include <string>

class DesktopNotifications {
public:
    // The session bus that the environment names, or a bus at the given
    // address. The bus is connected at the first notification, so a run
    // with nothing due never opens it.
    explicit DesktopNotifications(std::string busAddress = {});
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Sends one reminder text (Windows-1252 bytes). Returns an empty text
    // when the service took it, otherwise why not, on one line.
    std::string Notify(const std::string& text);

private:
    std::string address_;
    std::optional<QDBusConnection> bus_;
};

// The reminder text as a notification body: Unicode, control characters as
// "?", and "&", "<" and ">" written as the entities a markup reader expects.
QString NotificationBody(const std::string& text);

// The reminders of a window's start: notifications, and boxes from the first
// one the service does not take, with the note on err.
ShowReminder NotifiedOrInBoxes(DesktopNotifications& desktop, ShowReminder boxes, std::ostream& err);
