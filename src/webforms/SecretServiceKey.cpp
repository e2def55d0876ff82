#include "webforms/SecretServiceKey.h"

#include "app/ProductInfo.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

#include <dlfcn.h>

namespace {

// QtKeychain reaches the Secret Service through libsecret, which keeps one
// connection to the keyring (its session) for the whole process. A keyring
// that ended and started again knows nothing of that session, and every
// call then fails ("The session does not exist"). When the keyring's owner
// on the bus has changed since the last call, libsecret is told to drop what
// it kept, so the next call opens a session with the keyring now running.
void forgetStaleKeyringSession()
{
    static QString lastOwner;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.interface())
        return;
    const QString owner = bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.secrets")).value();
    if (owner.isEmpty() || owner == lastOwner)
        return;
    const bool restarted = !lastOwner.isEmpty();
    lastOwner = owner;
    if (!restarted)
        return;
    // Only when QtKeychain has loaded libsecret already: never loaded here.
    void *library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using Disconnect = void (*)();
    if (auto disconnect = reinterpret_cast<Disconnect>(::dlsym(library, "secret_service_disconnect")))
        disconnect();
    ::dlclose(library);
}

// Names under which a keyring serves the session: the Secret Service itself
// and KWallet, which QtKeychain talks to directly on KDE desktops.
const char *const keyringBusNames[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"};

SecretServiceKey::Status statusOf(const QKeychain::Job &job, QString *error)
{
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

} // namespace

// One call: its answer function, and whether it has run.
struct SecretServiceKey::Call {
    Answer answer;
    bool answered = false;
    bool timedOut = false;

    void give(Status status, QByteArray key, const QString &error)
    {
        answered = true;
        answer(status, key, error);
        key.fill('\0');
    }
};

SecretServiceKey::SecretServiceKey(QObject *parent)
    : QObject(parent)
{
}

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

void SecretServiceKey::run(QKeychain::Job *job, Answer answer, bool lookForLocked)
{
    forgetStaleKeyringSession();
    auto call = std::make_shared<Call>();
    call->answer = std::move(answer);
    // Never the library's plain-text fallback: a key in clear in a settings
    // file would protect nothing.
    job->setInsecureFallback(false);
    // The job deletes itself once it ends, even after this object is gone:
    // a job the keyring still holds must not be freed under it.
    job->setAutoDelete(true);
    QTimer::singleShot(m_timeLimit, this, [call] {
        if (call->answered)
            return;
        call->timedOut = true;
        call->give(Status::NoAnswer, {}, QStringLiteral("The keyring did not answer."));
    });
    connect(job, &QKeychain::Job::finished, this, [this, call, lookForLocked](QKeychain::Job *ended) {
        QString error;
        const Status status = statusOf(*ended, &error);
        QByteArray key;
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(ended); read && status == Status::Ok)
            key = read->binaryData();
        if (status == Status::Missing && lookForLocked) {
            lookForLockedEntry(call);
            return;
        }
        call->give(status, key, error);
    });
    job->start();
}

// A locked collection hides its items from a lookup, which then reads as "not
// found"; the Secret Service's own search lists locked items apart. The
// attributes are those QtKeychain gives its entries.
void SecretServiceKey::lookForLockedEntry(const std::shared_ptr<Call> &call)
{
    using Attributes = QMap<QString, QString>;
    qDBusRegisterMetaType<Attributes>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    const Attributes attributes{{QStringLiteral("server"), serviceName()}, {QStringLiteral("user"), entryName()}};
    search << QVariant::fromValue(attributes);
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search, m_timeLimit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [call](QDBusPendingCallWatcher *ended) {
        ended->deleteLater();
        const QDBusMessage reply = ended->reply();
        bool locked = false;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            locked = !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
        // KWallet has no such search: its "not found" stands.
        call->give(locked ? Status::Refused : Status::Missing, {},
                   locked ? QStringLiteral("The keyring is locked.") : QString());
    });
}

void SecretServiceKey::askUnlocked(std::function<void(bool unlocked)> answer)
{
    if (!serviceAvailable()) {
        answer(false);
        return;
    }
    // The default collection, where QtKeychain keeps its entries; reading a
    // property opens no prompt, unlike a lookup of a locked item.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, m_timeLimit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher *ended) {
                ended->deleteLater();
                const QDBusMessage reply = ended->reply();
                const bool unlocked = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1
                    && qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant() == QVariant(false);
                answer(unlocked);
            });
}

void SecretServiceKey::read(Answer answer)
{
    if (!serviceAvailable()) {
        answer(Status::NoService, {}, QStringLiteral("No keyring is running."));
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(entryName());
    run(job, std::move(answer), true);
}

void SecretServiceKey::write(const QByteArray &key, Answer answer)
{
    if (!serviceAvailable()) {
        answer(Status::NoService, {}, QStringLiteral("No keyring is running."));
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(entryName());
    job->setBinaryData(key);
    run(job, std::move(answer), false);
}

void SecretServiceKey::remove(Answer answer)
{
    if (!serviceAvailable()) {
        answer(Status::NoService, {}, QStringLiteral("No keyring is running."));
        return;
    }
    auto *job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(entryName());
    run(job, std::move(answer), false);
}
