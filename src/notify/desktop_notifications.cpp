#include "notify/desktop_notifications.h"

#include "host/text.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
// The icon name under which the program's icon is installed.
const char Icon[] = "dayspur";
// A service answers Notify at once; one that does not within this time is
// taken as not answering, so a hung service holds up the start only once.
const int ReplyTimeoutMs = 10000;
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

} // namespace

QString NotificationBody(const std::string& text)
{
    QString body = QString::fromStdString(Win1252ToTerminalText(text));
    QString escaped;
    escaped.reserve(body.size());
    for (QChar c : body) {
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

DesktopNotifications::DesktopNotifications(std::string busAddress) : address_(std::move(busAddress)) {}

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

std::string DesktopNotifications::Notify(const std::string& text)
{
    if (!bus_) {
        bus_ = address_.empty()
            ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(OwnBusName))
            : QDBusConnection::connectToBus(QString::fromStdString(address_), QLatin1String(OwnBusName));
    }
    if (!bus_->isConnected())
        return "no session bus: " + Reason(bus_->lastError());

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                                       QLatin1String(Service), QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout): a new notification each time, no actions to answer,
    // and the service's own display time.
    call << QStringLiteral("Dayspur") << 0u << QLatin1String(Icon) << QStringLiteral("Dayspur")
         << NotificationBody(text) << QStringList() << QVariantMap() << -1;
    QDBusMessage reply = bus_->call(call, QDBus::Block, ReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Reason(QDBusError(reply));
    return "no reply";
}

ShowReminder NotifiedOrInBoxes(DesktopNotifications& desktop, ShowReminder boxes, std::ostream& err)
{
    return ShowOnDesktop([&desktop](const std::string& text) { return desktop.Notify(text); }, std::move(boxes), err,
                         "in boxes");
}
