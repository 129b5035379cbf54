// The desktop's notification service, reached over the session bus. A
// reminder becomes a notification from "Dayspur" with the program's icon
// whose summary is the reminder text as its box shows it, with no body, and
// which stays until the person closes it. Many reminders at once go into one
// notification where the service shows bodies.
#pragma once

#include "notify/desktop_reminders.h"
#include "notify/session_bus.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The most time the notifications of one run take in all, from the first
// look at the bus: what is not sent by then is shown as if no service
// answered. It is longer than an answer takes, so that a service that the
// bus starts on demand (at the first reminder after a login) has the time
// to start.
constexpr std::chrono::milliseconds NotificationBound = std::chrono::seconds(5);

class DesktopNotifications {
public:
    // The session bus that the environment names, or a bus at the given
    // address. The bus is connected at the first call that needs it, so a
    // run with nothing to send or close never opens it.
    explicit DesktopNotifications(std::string busAddress = {}, std::chrono::milliseconds bound = NotificationBound);

    // Closes those of the earlier notifications that this service showed,
    // then sends the reminders of a run (stored message bytes), in order.
    // The service's capabilities and its name on the bus are asked once, at
    // the first call.
    DesktopAnswer Notify(const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close = {});

    // Asks the service to close the notifications of these ids. One that is
    // gone already (the person closed it) is no failure; returns why the
    // service could not be asked, empty when it could.
    std::string Close(const std::vector<std::uint32_t>& ids);

private:
    // Empty when connected and the capabilities are known, otherwise why not.
    std::string Ready();
    std::string Send(const std::string& summary, const std::string& body, std::uint32_t& id);
    SessionBus& Bus();

    std::string address_;
    std::chrono::milliseconds bound_;
    std::optional<SessionBus> bus_;
    std::optional<std::vector<std::string>> capabilities_;
    // The bus's id and the service's unique name on it.
    std::string service_;
};

// Above this many reminders at once, a service that shows bodies gets them
// in one notification.
constexpr std::size_t MostNotificationsAtOnce = 5;

// One notification of a run (UTF-8), and how many of its reminders it carries.
struct PlannedNotification {
    std::string Summary;
    std::string Body;
    std::size_t Reminders = 1;
    bool operator==(const PlannedNotification&) const = default;
};

// How the reminders of a run become notifications for a service with these
// capabilities: one each; or, when more than five are due and the service
// shows bodies ("body"), one whose summary counts them and whose body holds
// one reminder a line, escaped for markup only where the service reads it
// ("body-markup").
std::vector<PlannedNotification> PlanNotifications(const std::vector<std::string>& texts,
                                                   const std::vector<std::string>& capabilities);

// The reminder text as its box shows it: UTF-8, control characters as "?".
std::string ReminderText(const std::string& text);

// "&", "<" and ">" as the entities a markup reader expects.
std::string MarkupEscaped(const std::string& text);

// The way to the desktop for the reminders of a run.
SendReminders ToDesktop(DesktopNotifications& desktop);
