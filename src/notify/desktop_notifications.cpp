/*
 * Sends reminder texts to the desktop's notification service and closes earlier notifications, all
 * over one lazily opened bus connection with a single deadline. Notify drives the work: Ready
 * learns the service's capabilities and identity, Close withdraws the earlier notifications that
 * this same service showed, PlanNotifications turns the texts into notifications, and Send makes
 * one call for each. Ready must have succeeded before the capabilities or the service's identity
 * are used. Failures travel back as short reasons in strings, where an empty string means success.
 */
#include "notify/desktop_notifications.h"

#include "host/application_id.h"
#include "host/text.h"
#include "host/translate.h"

#include <cstdlib>
#include <utility>

namespace {

// In the calls below, each of the two service names is also passed as the interface name.
const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
const char BusService[] = "org.freedesktop.DBus";
const char BusPath[] = "/org/freedesktop/DBus";

// Compares whole names, so "body-markup" in the list does not count as "body".
bool Has(const std::vector<std::string>& capabilities, const char* name)
{
    for (const std::string& capability : capabilities)
        if (capability == name)
            return true;
    return false;
}

} // namespace

std::string ReminderText(const std::string& text) { return MessageToTerminalText(text); }

// Works in one pass over the input, so the "&" of an entity just written is not escaped again.
// UTF-8 text passes through whole, since the bytes of its longer characters are never "&", "<" or
// ">".
std::string MarkupEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

std::vector<PlannedNotification> PlanNotifications(const std::vector<std::string>& texts,
                                                   const std::vector<std::string>& capabilities)
{
    std::vector<PlannedNotification> planned;
    // Both conditions must hold: 5 texts still give five notifications, and so do 6 when the
    // service shows no bodies. With "body", 6 texts give one notification whose Reminders is 6.
    if (texts.size() > MostNotificationsAtOnce && Has(capabilities, "body")) {
        const bool markup = Has(capabilities, "body-markup");
        std::string body;
        for (const std::string& text : texts) {
            if (!body.empty())
                body += '\n';
            // Control characters are replaced before the escaping, so the only line ends in the
            // body are those that separate reminders.
            body += markup ? MarkupEscaped(ReminderText(text)) : ReminderText(text);
        }
        // TRANSLATORS: the summary of one notification that holds more than
        // five reminders, one a line.
        planned.push_back({Filled(TrN("%d reminders", "%d reminders", texts.size()), {std::to_string(texts.size())}),
                           body, texts.size()});
        return planned;
    }
    for (const std::string& text : texts)
        planned.push_back({ReminderText(text), std::string(), 1});
    return planned;
}

DesktopNotifications::DesktopNotifications(std::string busAddress, std::chrono::milliseconds bound)
    : address_(std::move(busAddress)),
      bound_(bound)
{
}

// The bound runs from the first call that needs the bus.
SessionBus& DesktopNotifications::Bus()
{
    // The deadline is fixed once and does not move: with a bound of 5 seconds, a call made 3
    // seconds after this point has 2 seconds left.
    if (!bus_)
        bus_.emplace(address_, SessionBus::Clock::now() + bound_);
    return *bus_;
}

// Asks two questions, the service's capabilities and the bus's id, and stores the results only
// when both were answered. capabilities_ doubles as the mark that this is done, so after a failure
// the next call starts again from the first question.
std::string DesktopNotifications::Ready()
{
    if (capabilities_)
        return {};
    std::vector<std::string> capabilities;
    std::string sender;
    std::string why = Bus().Call(Service, Path, Service, "GetCapabilities", {},
                                 [&capabilities, &sender](const SdBus& f, sd_bus_message* reply) {
                                     // The sender's name belongs to the reply, which Call releases
                                     // once this function returns, so it is copied into a string.
                                     if (const char* name = f.sd_bus_message_get_sender(reply))
                                         sender = name;
                                     char** names = nullptr;
                                     const int result = f.sd_bus_message_read_strv(reply, &names);
                                     // The array and each string in it are allocated for the
                                     // caller, so every name is freed after it is copied, and then
                                     // the array itself.
                                     for (char** name = names; name && *name; ++name) {
                                         capabilities.emplace_back(*name);
                                         std::free(*name);
                                     }
                                     std::free(names);
                                     return result;
                                 });
    if (!why.empty())
        return why;
    // The service is known by its unique name on this bus, the sender of its
    // answer; a bus started anew has another id.
    std::string busId;
    why = Bus().Call(BusService, BusPath, BusService, "GetId", {}, [&busId](const SdBus& f, sd_bus_message* reply) {
        const char* id = nullptr;
        const int result = f.sd_bus_message_read(reply, "s", &id);
        if (id)
            busId = id;
        return result;
    });
    if (!why.empty())
        return why;
    // Joins the bus's id and the sender's unique name, for example "abc/:1.7". Notify compares
    // this whole string with the one stored beside earlier ids.
    service_ = busId + "/" + sender;
    capabilities_ = std::move(capabilities);
    return {};
}

std::string DesktopNotifications::Send(const std::string& summary, const std::string& body, std::uint32_t& id)
{
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification each time, no actions to answer,
    // of normal urgency, and never expiring: a reminder stays until the
    // person has seen it. The application id is the icon's name, and the
    // launcher that a service may look up (for its settings, or to group the
    // notifications).
    return Bus().Call(
        Service, Path, Service, "Notify",
        [&](const SdBus& f, sd_bus_message* call) {
            // The values follow the type string in order. An array is given as its number of
            // entries and then the entries: 0 actions, then 2 hints, each a key, the type of its
            // variant and the value.
            return f.sd_bus_message_append(call, "susssasa{sv}i", "Dayspur", 0u, ApplicationId, summary.c_str(),
                                           body.c_str(), 0, 2, "desktop-entry", "s", ApplicationId, "urgency", "y",
                                           static_cast<std::uint8_t>(1), 0);
        },
        [&id](const SdBus& f, sd_bus_message* reply) { return f.sd_bus_message_read(reply, "u", &id); });
}

DesktopAnswer DesktopNotifications::Notify(const std::vector<std::string>& texts,
                                           const std::vector<DesktopNotices>& close)
{
    DesktopAnswer answer;
    if (texts.empty() && close.empty())
        return answer;
    // Nothing was sent or closed if this fails, so all of close goes back to the caller as
    // Unclosed and Taken stays 0.
    answer.Why = Ready();
    if (!answer.Why.empty()) {
        answer.Unclosed = close;
        return answer;
    }
    // Ids mean something only to the service that gave them, so those recorded under another
    // identity are passed over.
    for (const DesktopNotices& notices : close)
        if (notices.Service == service_)
            Close(notices.Ids);
    answer.Shown.Service = service_;
    // Stops at the first failure, which keeps Taken a count of reminders from the front of texts.
    // If the second of 3 single notifications fails, Taken is 1 and Shown holds one id; a joined
    // notification counts all its reminders or none.
    for (const PlannedNotification& notification : PlanNotifications(texts, *capabilities_)) {
        std::uint32_t id = 0;
        answer.Why = Send(notification.Summary, notification.Body, id);
        if (!answer.Why.empty())
            break;
        answer.Taken += notification.Reminders;
        answer.Shown.Ids.push_back(id);
    }
    return answer;
}

std::string DesktopNotifications::Close(const std::vector<std::uint32_t>& ids)
{
    if (std::string why = Ready(); !why.empty())
        return why;
    // The service answers an id it no longer shows with an error.
    for (const std::uint32_t id : ids)
        Bus().Call(Service, Path, Service, "CloseNotification",
                   [id](const SdBus& f, sd_bus_message* call) { return f.sd_bus_message_append(call, "u", id); });
    // The results of the single calls are dropped, so an empty return says only that Ready
    // succeeded.
    return {};
}

// The returned function holds a reference, so desktop must outlive it and its copies.
SendReminders ToDesktop(DesktopNotifications& desktop)
{
    return [&desktop](const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close) {
        return desktop.Notify(texts, close);
    };
}
