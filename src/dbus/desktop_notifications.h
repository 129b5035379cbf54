// The desktop's notification service, reached over the session bus. A
// reminder becomes a notification from "Dayspur" with the program's icon
// whose summary is the reminder text as its box shows it, with no body, and
// which stays until the person closes it. Many reminders at once go into one
// notification where the service shows bodies.
#pragma once

#include "notify/desktop_reminders.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DesktopNotifications {
public:
    // The session bus that the environment names, or a bus at the given
    // address. The bus is connected at the first reminder, so a run with
    // nothing due never opens it.
    explicit DesktopNotifications(std::string busAddress = {});
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Closes those of the earlier notifications that this service showed,
    // then sends the reminders of a run (Windows-1252 bytes), in order, all
    // within DesktopRunBound. The service's capabilities and its name on the
    // bus are asked once, at the first call.
    DesktopAnswer Notify(const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close = {});

private:
    // Empty when connected and the capabilities are known, otherwise why not.
    std::string Ready();
    // A call to the service, answered within what is left of the run's time.
    QDBusMessage Call(const QString& method, const QVariantList& arguments, const QString& service);
    void Close(const std::vector<DesktopNotices>& close);
    std::string Send(const QString& summary, const QString& body, std::uint32_t& id);

    std::string address_;
    std::optional<QDBusConnection> bus_;
    std::optional<QStringList> capabilities_;
    // The bus's id and the service's unique name on it.
    std::string service_;
    std::chrono::steady_clock::time_point deadline_;
};

// Above this many reminders at once, a service that shows bodies gets them
// in one notification.
constexpr std::size_t MostNotificationsAtOnce = 5;

// One notification of a run, and how many of its reminders it carries.
struct PlannedNotification {
    QString Summary;
    QString Body;
    std::size_t Reminders = 1;
};

// How the reminders of a run become notifications for a service with these
// capabilities: one each; or, when more than five are due and the service
// shows bodies ("body"), one whose summary counts them and whose body holds
// one reminder a line, escaped for markup only where the service reads it
// ("body-markup").
std::vector<PlannedNotification> PlanNotifications(const std::vector<std::string>& texts,
                                                   const QStringList& capabilities);

// The reminder text as its box shows it: Unicode, control characters as "?".
QString ReminderText(const std::string& text);

// "&", "<" and ">" as the entities a markup reader expects.
QString MarkupEscaped(const QString& text);

// The way to the desktop for the reminders of a run.
SendReminders ToDesktop(DesktopNotifications& desktop);
