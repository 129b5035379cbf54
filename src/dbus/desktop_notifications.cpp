#include "dbus/desktop_notifications.h"

#include "host/text.h"
#include "notify/session_bus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
// The application id: the icon's name, and the launcher that a service may
// look up (for its settings, or to group the notifications).
const char AppId[] = "org.dayspur.dayspur";
// A service answers at once; one that has not answered everything within the
// run's bound is taken as not answering, so a hung or slow service holds up
// the start only that long. The bound is longer than the answers take, so
// that a service that the bus starts on demand (at the first reminder after
// a login) has the time to start.
const char TooLong[] = "no answer within 5 seconds";
const char BusService[] = "org.freedesktop.DBus";
const char BusPath[] = "/org/freedesktop/DBus";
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

// What is left of the time until deadline, in milliseconds.
int LeftMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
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
        if (std::string why = WhyBusSilent(address_, std::min(SessionBusAnswerMs, LeftMs(deadline_))); !why.empty())
            return why;
        bus_ = address_.empty()
                   ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(OwnBusName))
                   : QDBusConnection::connectToBus(QString::fromStdString(address_), QLatin1String(OwnBusName));
    }
    if (!bus_->isConnected())
        return "no session bus: " + Reason(bus_->lastError());
    if (capabilities_)
        return {};
    QDBusMessage reply = Call(QStringLiteral("GetCapabilities"), {}, QLatin1String(Service));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Reason(reply);
    QDBusReply<QStringList> capabilities(reply);
    if (!capabilities.isValid())
        return Reason(capabilities.error());
    // The service is known by its unique name on this bus, the sender of
    // its answer; a bus started anew has another id.
    QDBusMessage id = Call(QStringLiteral("GetId"), {}, QLatin1String(BusService));
    if (id.type() != QDBusMessage::ReplyMessage || id.arguments().size() != 1)
        return Reason(id);
    service_ = id.arguments().front().toString().toStdString() + "/" + reply.service().toStdString();
    capabilities_ = capabilities.value();
    return {};
}

QDBusMessage DesktopNotifications::Call(const QString& method, const QVariantList& arguments, const QString& service)
{
    const int left = LeftMs(deadline_);
    if (left <= 0)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Timeout"), QLatin1String(TooLong));
    const bool toBus = service == QLatin1String(BusService);
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, toBus ? QLatin1String(BusPath) : QLatin1String(Path),
                                         toBus ? QLatin1String(BusService) : QLatin1String(Service), method);
    call.setArguments(arguments);
    QDBusMessage reply = bus_->call(call, QDBus::Block, left);
    if (reply.type() != QDBusMessage::ReplyMessage && LeftMs(deadline_) <= 0)
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Timeout"), QLatin1String(TooLong));
    return reply;
}

void DesktopNotifications::Close(const std::vector<DesktopNotices>& close)
{
    // A notification that the person closed already is no longer there,
    // and the service says so; that is no failure.
    for (const DesktopNotices& notices : close) {
        if (notices.Service != service_)
            continue;
        for (std::uint32_t id : notices.Ids)
            Call(QStringLiteral("CloseNotification"), {QVariant::fromValue(id)}, QLatin1String(Service));
    }
}

std::string DesktopNotifications::Send(const QString& summary, const QString& body, std::uint32_t& id)
{
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification each time, no actions to answer,
    // of normal urgency, and never expiring: a reminder stays until the
    // person has seen it.
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(AppId));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(1)));
    QDBusMessage reply
        = Call(QStringLiteral("Notify"),
               {QStringLiteral("Dayspur"), 0u, QLatin1String(AppId), summary, body, QStringList(), hints, 0},
               QLatin1String(Service));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Reason(reply);
    id = reply.arguments().size() == 1 ? reply.arguments().front().toUInt() : 0;
    return {};
}

DesktopAnswer DesktopNotifications::Notify(const std::vector<std::string>& texts,
                                           const std::vector<DesktopNotices>& close)
{
    DesktopAnswer answer;
    if (texts.empty() && close.empty())
        return answer;
    deadline_ = std::chrono::steady_clock::now() + DesktopRunBound;
    answer.Why = Ready();
    if (!answer.Why.empty())
        return answer;
    Close(close);
    answer.Shown.Service = service_;
    for (const PlannedNotification& notification : PlanNotifications(texts, *capabilities_)) {
        std::uint32_t id = 0;
        answer.Why = Send(notification.Summary, notification.Body, id);
        if (!answer.Why.empty())
            break;
        answer.Taken += notification.Reminders;
        if (id != 0)
            answer.Shown.Ids.push_back(id);
    }
    return answer;
}

SendReminders ToDesktop(DesktopNotifications& desktop)
{
    return [&desktop](const std::vector<std::string>& texts, const std::vector<DesktopNotices>& close) {
        return desktop.Notify(texts, close);
    };
}
