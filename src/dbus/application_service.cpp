/*
 * Serves the application interface on the session bus and, from a second start, calls that same
 * interface in the window already running. Incoming calls land on the adaptor, which turns URIs
 * into local paths and passes them to the service; the service posts the callbacks to the event
 * loop, so the bus call returns before they run. Files that arrive before Serve has set the
 * callbacks wait in a list that Serve empties. HandOverToWindow is the calling side, with a
 * short-lived connection under a name of its own.
 */
#include "dbus/application_service.h"

#include "host/application_id.h"
#include "host/translate.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

namespace {

const char Interface[] = "org.freedesktop.Application";
// The name of our own connection to the bus.
const char OwnBusName[] = "dayspur-application";

QDBusConnection Connect(const std::string& address, const char* name)
{
    // connectToBus under a name gives a private connection, so closing it leaves Qt's shared
    // session-bus connection alone.
    return address.empty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, QLatin1String(name))
                           : QDBusConnection::connectToBus(QString::fromStdString(address), QLatin1String(name));
}

// A local path as the file system's bytes from a file URI; empty for any
// other URI.
std::string LocalPath(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return {};
    // The bytes follow the file system's encoding, the reverse of the decodeName in
    // HandOverToWindow.
    return QFile::encodeName(url.toLocalFile()).toStdString();
}

} // namespace

// The interface as the desktop specifies it; its calls go to the service.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationAdaptor(ApplicationService* service) : QDBusAbstractAdaptor(service), service_(service) { }

public slots:
    void Activate(const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        service_->Activated();
    }

    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        Q_UNUSED(platformData);
        std::vector<std::string> paths;
        for (const QString& uri : uris) {
            std::string path = LocalPath(uri);
            if (!path.empty())
                paths.push_back(std::move(path));
        }
        // A list left empty, because no URI was a local file, still brings the window forward once
        // Serve has run.
        service_->Opened(paths);
    }

    // The program offers no actions; the launcher names none.
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData)
    {
        Q_UNUSED(actionName);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
    }

private:
    ApplicationService* service_;
};

ApplicationService::ApplicationService(std::string busAddress) : address_(std::move(busAddress))
{
    // The service is the adaptor's QObject parent and deletes it; registerObject finds it as a
    // child.
    new ApplicationAdaptor(this);
}

ApplicationService::~ApplicationService()
{
    if (bus_) {
        bus_->unregisterObject(QLatin1String(ApplicationObjectPath));
        // Our handle goes first, since the connection closes only when its last reference is gone.
        bus_.reset();
        QDBusConnection::disconnectFromBus(QLatin1String(OwnBusName));
    }
}

std::string ApplicationService::Register()
{
    bus_ = Connect(address_, OwnBusName);
    if (!bus_->isConnected())
        return Filled(Tr("no session bus: %s"), {bus_->lastError().message().toStdString()});
    // The object is in place before the name is taken, so a caller who finds the name also finds
    // the object. ExportAdaptors exposes the adaptor's slots and not the service's own methods.
    if (!bus_->registerObject(QLatin1String(ApplicationObjectPath), this, QDBusConnection::ExportAdaptors))
        return Filled(Tr("the object cannot be served: %s"), {bus_->lastError().message().toStdString()});
    if (!bus_->registerService(QLatin1String(ApplicationId))) {
        bus_->unregisterObject(QLatin1String(ApplicationObjectPath));
        return Filled(Tr("the name is taken: %s"), {bus_->lastError().message().toStdString()});
    }
    return {};
}

void ApplicationService::Serve(std::function<void()> activate, std::function<void(const std::string&)> open)
{
    activate_ = std::move(activate);
    open_ = std::move(open);
    if (!waiting_.empty()) {
        std::vector<std::string> paths;
        // Swapped out first, because Opened may append to waiting_ again when open is empty.
        paths.swap(waiting_);
        Opened(paths);
    }
}

void ApplicationService::Activated()
{
    // With this as context, the timer's call is dropped if the service is destroyed first.
    if (activate_)
        QTimer::singleShot(0, this, [this] { activate_(); });
}

void ApplicationService::Opened(const std::vector<std::string>& paths)
{
    if (!open_) {
        waiting_.insert(waiting_.end(), paths.begin(), paths.end());
        return;
    }
    // Only the first: the window holds one event file at a time.
    if (!paths.empty())
        QTimer::singleShot(0, this, [this, path = paths.front()] { open_(path); });
    else
        Activated();
}

HandOver HandOverToWindow(const std::string& path, const std::string& busAddress, int timeoutMs)
{
    const char connectionName[] = "dayspur-hand-over";
    // Stays NoBus for each outcome not told apart below, a timeout included.
    HandOver result = HandOver::NoBus;
    {
        QDBusConnection bus = Connect(busAddress, connectionName);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QLatin1String(ApplicationId), QLatin1String(ApplicationObjectPath), QLatin1String(Interface),
                path.empty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
            if (!path.empty())
                call << QStringList {QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)))
                                         .toString(QUrl::FullyEncoded)};
            call << QVariantMap();
            // The launcher's D-Bus service would start a program for a name
            // that nobody owns; that program would be this one again.
            call.setAutoStartService(false);
            QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage)
                result = HandOver::Done;
            else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                     || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                result = HandOver::NoOwner;
        }
    }
    // The block above has ended, so no handle keeps the connection open.
    QDBusConnection::disconnectFromBus(QLatin1String(connectionName));
    return result;
}

#include "application_service.moc"
#include "host/translate.h"
