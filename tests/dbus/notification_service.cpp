// A notification service for the tests: takes the name
// org.freedesktop.Notifications on the session bus that the environment
// names, and writes every Notify call's arguments to a record file, one call
// a line, fields separated by tabs, with "\\", tab and line end escaped as
// "\\\\", "\\t" and "\\n". It prints "ready" once it owns the name.
//
// The hints field holds each hint as "name:signature=value", sorted by name
// and separated by ";".
//
// usage: notification_service RECORD [FAIL_FROM [CAPABILITIES [DELAY_MS [NAME]]]]
// From Notify call number FAIL_FROM on (counting from 1; 0 for never) it
// answers with an error, as a service that has broken down would, and writes
// one line for each such call to RECORD.refused. GetCapabilities answers
// with CAPABILITIES, names separated by "," (by default "body,body-markup"),
// and writes one line for each call to RECORD.capabilities. Each Notify is
// answered DELAY_MS milliseconds after it came (0: at once), as a slow
// service would; the numbers it gives count the calls from 1. Every Notify
// and CloseNotification is written to RECORD.order, as "notify ID" or
// "close ID", in the order they came. It takes the name NAME in place of
// org.freedesktop.Notifications when one is given.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <utility>

class Notifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    Notifications(QString record, int failFrom, QStringList capabilities, int delayMs)
        : record_(std::move(record)),
          failFrom_(failFrom),
          capabilities_(std::move(capabilities)),
          delayMs_(delayMs)
    {
    }

public slots:
    void CloseNotification(uint id)
    {
        Append(record_ + QLatin1String(".order"), "close " + QByteArray::number(id) + "\n");
    }

    QStringList GetCapabilities()
    {
        Append(record_ + QLatin1String(".capabilities"), "asked\n");
        return capabilities_;
    }

    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification_service");
    }

    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        ++calls_;
        if (delayMs_ > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs_));
        if (failFrom_ > 0 && calls_ >= failFrom_) {
            Append(record_ + QLatin1String(".refused"), "refused\n");
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("broken down"));
            return 0;
        }
        const QStringList fields
            = {appName, QString::number(replacesId),     appIcon,          summary,
               body,    QString::number(actions.size()), HintsText(hints), QString::number(expireTimeout)};
        QStringList escaped;
        for (QString field : fields) {
            field.replace(QLatin1String("\\"), QLatin1String("\\\\"));
            field.replace(QLatin1String("\t"), QLatin1String("\\t"));
            field.replace(QLatin1String("\n"), QLatin1String("\\n"));
            escaped << field;
        }
        Append(record_, (escaped.join(QLatin1Char('\t')) + "\n").toUtf8());
        Append(record_ + QLatin1String(".order"), "notify " + QByteArray::number(calls_) + "\n");
        return static_cast<uint>(calls_);
    }

private:
    static QString HintsText(const QVariantMap& hints)
    {
        QStringList shown;
        for (auto hint = hints.begin(); hint != hints.end(); ++hint) {
            const QVariant& value = hint.value();
            shown << hint.key() + QLatin1Char(':') + QLatin1String(QDBusMetaType::typeToSignature(value.metaType()))
                         + QLatin1Char('=')
                         + (value.metaType().id() == QMetaType::UChar ? QString::number(value.toUInt())
                                                                      : value.toString());
        }
        return shown.join(QLatin1Char(';'));
    }

    static void Append(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "notification_service: cannot write %s\n", qPrintable(path));
            std::exit(2);
        }
    }

    QString record_;
    int failFrom_;
    QStringList capabilities_;
    int delayMs_;
    int calls_ = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 6) {
        std::fprintf(stderr, "usage: notification_service RECORD [FAIL_FROM [CAPABILITIES [DELAY_MS [NAME]]]]\n");
        return 2;
    }
    Notifications service(arguments[1], arguments.size() >= 3 ? arguments[2].toInt() : 0,
                          arguments.size() >= 4 ? arguments[3].split(QLatin1Char(','), Qt::SkipEmptyParts)
                                                : QStringList {QStringLiteral("body"), QStringLiteral("body-markup")},
                          arguments.size() >= 5 ? arguments[4].toInt() : 0);
    const QString name = arguments.size() >= 6 ? arguments[5] : QStringLiteral("org.freedesktop.Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "notification_service: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots)
        || !bus.registerService(name)) {
        std::fprintf(stderr, "notification_service: cannot take the name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "notification_service.moc"
