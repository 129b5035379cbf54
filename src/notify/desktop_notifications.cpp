#include "notify/desktop_notifications.h"

#include "host/text.h"
#include "host/translate.h"

#include <cstdlib>
#include <utility>

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
// The application id: the icon's name, and the launcher that a service may
// look up (for its settings, or to group the notifications).
const char AppId[] = "org.dayspur.dayspur";

bool Has(const std::vector<std::string>& capabilities, const char* name)
{
    for (const std::string& capability : capabilities)
        if (capability == name)
            return true;
    return false;
}

} // namespace

std::string ReminderText(const std::string& text) { return MessageToTerminalText(text); }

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
    if (texts.size() > MostNotificationsAtOnce && Has(capabilities, "body")) {
        const bool markup = Has(capabilities, "body-markup");
        std::string body;
        for (const std::string& text : texts) {
            if (!body.empty())
                body += '\n';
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
    if (!bus_)
        bus_.emplace(address_, SessionBus::Clock::now() + bound_);
    return *bus_;
}

std::string DesktopNotifications::Ready()
{
    if (capabilities_)
        return {};
    std::vector<std::string> capabilities;
    std::string why = Bus().Call(Service, Path, Service, "GetCapabilities", {},
                                 [&capabilities](const SdBus& f, sd_bus_message* reply) {
                                     char** names = nullptr;
                                     const int result = f.sd_bus_message_read_strv(reply, &names);
                                     for (char** name = names; name && *name; ++name) {
                                         capabilities.emplace_back(*name);
                                         std::free(*name);
                                     }
                                     std::free(names);
                                     return result;
                                 });
    if (why.empty())
        capabilities_ = std::move(capabilities);
    return why;
}

std::string DesktopNotifications::Send(const std::string& summary, const std::string& body, std::uint32_t& id)
{
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification each time, no actions to answer,
    // of normal urgency, and never expiring: a reminder stays until the
    // person has seen it.
    return Bus().Call(
        Service, Path, Service, "Notify",
        [&](const SdBus& f, sd_bus_message* call) {
            return f.sd_bus_message_append(call, "susssasa{sv}i", "Dayspur", 0u, AppId, summary.c_str(), body.c_str(),
                                           0, 2, "desktop-entry", "s", AppId, "urgency", "y",
                                           static_cast<std::uint8_t>(1), 0);
        },
        [&id](const SdBus& f, sd_bus_message* reply) { return f.sd_bus_message_read(reply, "u", &id); });
}

DesktopAnswer DesktopNotifications::Notify(const std::vector<std::string>& texts)
{
    DesktopAnswer answer;
    if (texts.empty())
        return answer;
    answer.Why = Ready();
    if (!answer.Why.empty())
        return answer;
    for (const PlannedNotification& notification : PlanNotifications(texts, *capabilities_)) {
        std::uint32_t id = 0;
        answer.Why = Send(notification.Summary, notification.Body, id);
        if (!answer.Why.empty())
            break;
        answer.Taken += notification.Reminders;
        answer.Ids.push_back(id);
    }
    return answer;
}

std::size_t DesktopNotifications::Close(const std::vector<std::uint32_t>& ids, std::string& why)
{
    std::size_t closed = 0;
    for (const std::uint32_t id : ids) {
        why = Bus().Call(Service, Path, Service, "CloseNotification",
                         [id](const SdBus& f, sd_bus_message* call) { return f.sd_bus_message_append(call, "u", id); });
        if (!why.empty())
            break;
        ++closed;
    }
    return closed;
}

SendReminders ToDesktop(DesktopNotifications& desktop)
{
    return [&desktop](const std::vector<std::string>& texts) { return desktop.Notify(texts); };
}
