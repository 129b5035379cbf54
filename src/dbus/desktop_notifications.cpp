#include "dbus/desktop_notifications.h"

#include "host/application_id.h"
#include "host/text.h"
#include "notify/session_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <utility>

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
// A service answers at once; one that does not within this time is taken as
// not answering, so a hung service holds up the start only once. It is
// longer than an answer takes, so that a service that the bus starts on
// demand (at the first reminder after a login) has the time to start.
const int ReplyTimeoutMs = 5000;
// The name of our own connection to the bus, closed when we are done.
const char OwnBusName[] = "dayspur-notifications";

std::string OneLine(const QString& text)
{
    QString line = text.simplified();
    return line.isEmpty() ? std::string("no reason given") : line.toStdString();
}

std::string Reason(const QDBusError& error)
{
    return OneLine(error.message().isEmpty() ? error.name() : error.message());
}

std::string Reason(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? Reason(QDBusError(reply)) : std::string("no reply");
}

} // namespace

QString ReminderText(const std::string& text) { return QString::fromStdString(MessageToTerminalText(text)); }

QString MarkupEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

std::vector<PlannedNotification> PlanNotifications(const std::vector<std::string>& texts,
                                                   const QStringList& capabilities)
{
    std::vector<PlannedNotification> planned;
    if (texts.size() > MostNotificationsAtOnce && capabilities.contains(QLatin1String("body"))) {
        const bool markup = capabilities.contains(QLatin1String("body-markup"));
        QStringList lines;
        for (const std::string& text : texts)
            lines << (markup ? MarkupEscaped(ReminderText(text)) : ReminderText(text));
        planned.push_back(
            {QStringLiteral("%1 reminders").arg(texts.size()), lines.join(QLatin1Char('\n')), texts.size()});
        return planned;
    }
    for (const std::string& text : texts)
        planned.push_back({ReminderText(text), QString(), 1});
    return planned;
}

DesktopNotifications::DesktopNotifications(std::string busAddress) : address_(std::move(busAddress)) { }

// The connection is always one of our own, closed here while the application
// object still exists: a shared session-bus connection would stay open into
// the program's exit, where the bus's own thread may still be reading a
// message while Qt's type registry is being torn down.
DesktopNotifications::~DesktopNotifications()
{
    if (bus_) {
        bus_.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(OwnBusName));
    }
}

std::string DesktopNotifications::Ready()
{
    if (!bus_) {
        // The D-Bus library waits long for a bus that accepts the connection
        // and then says nothing (a stopped daemon); it is asked only once the
        // bus has answered within a short time.
        if (std::string why = WhyBusSilent(address_); !why.empty())
            return why;
        bus_ = address_.empty()
                   ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(OwnBusName))
                   : QDBusConnection::connectToBus(QString::fromStdString(address_), QLatin1String(OwnBusName));
    }
    if (!bus_->isConnected())
        return "no session bus: " + Reason(bus_->lastError());
    if (capabilities_)
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                                       QLatin1String(Service), QStringLiteral("GetCapabilities"));
    QDBusMessage reply = bus_->call(call, QDBus::Block, ReplyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Reason(reply);
    QDBusReply<QStringList> capabilities(reply);
    if (!capabilities.isValid())
        return Reason(capabilities.error());
    capabilities_ = capabilities.value();
    return {};
}

std::string DesktopNotifications::Send(const QString& summary, const QString& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                                       QLatin1String(Service), QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification each time, no actions to answer,
    // of normal urgency, and never expiring: a reminder stays until the
    // person has seen it.
    QVariantMap hints;
    // The application id is the icon's name, and the launcher that a service
    // may look up (for its settings, or to group the notifications).
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(ApplicationId));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(1)));
    call << QStringLiteral("Dayspur") << 0u << QLatin1String(ApplicationId) << summary << body << QStringList() << hints
         << 0;
    QDBusMessage reply = bus_->call(call, QDBus::Block, ReplyTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? std::string() : Reason(reply);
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
        answer.Why = Send(notification.Summary, notification.Body);
        if (!answer.Why.empty())
            break;
        answer.Taken += notification.Reminders;
    }
    return answer;
}

SendReminders ToDesktop(DesktopNotifications& desktop)
{
    return [&desktop](const std::vector<std::string>& texts) { return desktop.Notify(texts); };
}
