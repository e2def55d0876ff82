#include "webforms/SecretServiceKey.h"

#include "app/ProductInfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Names under which a keyring serves the session: the Secret Service itself
// and KWallet, which QtKeychain talks to directly on KDE desktops.
const char *const keyringBusNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"};

// Runs a job to its end. The job answers asynchronously over D-Bus; the
// caller needs the answer now (loading and saving the logins).
void runToEnd(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    // Never the library's plain-text fallback: a key in clear in a settings
    // file would protect nothing.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

SecretServiceKey::Status statusOf(const QKeychain::Job &job, QString *error)
{
    if (error)
        *error = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretServiceKey::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretServiceKey::Status::Missing;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretServiceKey::Status::NoService;
    default:
        return SecretServiceKey::Status::Refused;
    }
}

// A locked collection hides its items from a lookup, which then reads as "not
// found"; the Secret Service's own search lists locked items apart. The
// attributes are those QtKeychain gives its entries.
bool lockedEntryExists()
{
    using Attributes = QMap<QString, QString>;
    qDBusRegisterMetaType<Attributes>();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    const Attributes attributes{{QStringLiteral("server"), SecretServiceKey::serviceName()},
                                {QStringLiteral("user"), SecretServiceKey::entryName()}};
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

} // namespace

QString SecretServiceKey::serviceName()
{
    return QString::fromUtf8(ProductInfo::productName);
}

QString SecretServiceKey::entryName()
{
    return QStringLiteral("password key");
}

bool SecretServiceKey::serviceAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusConnectionInterface *busInterface = bus.interface();
    const QDBusReply<QStringList> activatable = busInterface->activatableServiceNames();
    for (const char *name : keyringBusNames) {
        const QString busName = QString::fromLatin1(name);
        if (busInterface->isServiceRegistered(busName).value())
            return true;
        if (activatable.isValid() && activatable.value().contains(busName))
            return true;
    }
    return false;
}

SecretServiceKey::Status SecretServiceKey::read(QByteArray *key, QString *error) const
{
    if (!serviceAvailable())
        return Status::NoService;
    QKeychain::ReadPasswordJob job(serviceName());
    job.setKey(entryName());
    runToEnd(job);
    const Status status = statusOf(job, error);
    if (status == Status::Ok)
        *key = job.binaryData();
    if (status == Status::Missing && lockedEntryExists())
        return Status::Refused;
    return status;
}

SecretServiceKey::Status SecretServiceKey::write(const QByteArray &key, QString *error) const
{
    if (!serviceAvailable())
        return Status::NoService;
    QKeychain::WritePasswordJob job(serviceName());
    job.setKey(entryName());
    job.setBinaryData(key);
    runToEnd(job);
    return statusOf(job, error);
}

SecretServiceKey::Status SecretServiceKey::remove(QString *error) const
{
    if (!serviceAvailable())
        return Status::NoService;
    QKeychain::DeletePasswordJob job(serviceName());
    job.setKey(entryName());
    runToEnd(job);
    return statusOf(job, error);
}
