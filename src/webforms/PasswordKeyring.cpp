#include "webforms/PasswordKeyring.h"

#include "webforms/SecretServiceKey.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include <sodium.h>

#include <memory>
#include <utility>

using State = PasswordProtector::KeyringState;
using Status = SecretServiceKey::Status;

PasswordKeyring::PasswordKeyring(PasswordProtector &protector, QObject *parent)
    : QObject(parent)
    , m_protector(protector)
    , m_keyring(new SecretServiceKey(this))
{
}

PasswordKeyring::~PasswordKeyring() = default;

void PasswordKeyring::setTimeLimit(int milliseconds)
{
    m_keyring->setTimeLimit(milliseconds);
}

void PasswordKeyring::setState(State state)
{
    if (m_protector.keyringState() == state && state != State::Open)
        return;
    m_protector.setKeyringState(state);
    Q_EMIT changed();
}

void PasswordKeyring::start()
{
    m_protector.setKeyringState(State::Asking);
    m_keyring->read([this](Status status, const QByteArray &key, const QString &) {
        readAnswered(int(status), key);
    });
}

void PasswordKeyring::readAnswered(int answer, const QByteArray &key)
{
    if (Status(answer) != Status::NoAnswer)
        m_protector.setKeyringSilent(false);
    switch (Status(answer)) {
    case Status::Ok:
        // Late or not: the keyring's own key is always taken.
        if (!m_protector.setKeyringKey(key)) {
            // Not a key of ours (damaged): never replaced, never used.
            setState(State::Refused);
            return;
        }
        // A key file an earlier move could not remove goes now; one holding
        // another key stays and still opens what it sealed.
        m_protector.removeKeyFileHeldByKeyring();
        Q_EMIT changed();
        return;
    case Status::Missing:
        if (m_protector.keyringState() != State::Asking && m_protector.keyringState() != State::Refused)
            return;
        // A keyring that has just come back and does not hold the key that
        // sealed waiting passwords is not given a new one in this run: it may
        // not have opened its collection yet.
        if (m_askedAgain && m_protector.keyringFieldsWaiting()) {
            setState(State::Absent);
            return;
        }
        setState(State::Empty);
        // A key file found beside a keyring is moved into it.
        if (const QByteArray fileKey = m_protector.keyFileKey(); !fileKey.isEmpty()) {
            storeKey(fileKey, true);
        }
        return;
    case Status::NoService:
        setState(State::Absent);
        watchForKeyring();
        return;
    case Status::Refused:
    case Status::NoAnswer:
        if (m_protector.keyringState() == State::Asking) {
            m_protector.setKeyringSilent(Status(answer) == Status::NoAnswer);
            setState(State::Refused);
        }
        return;
    }
}

void PasswordKeyring::watchForKeyring()
{
    if (m_busWatcher || !QDBusConnection::sessionBus().isConnected())
        return;
    m_busWatcher = new QDBusServiceWatcher(QStringLiteral("org.freedesktop.secrets"), QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_busWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        if (m_protector.keyringState() == State::Absent) {
            m_askedAgain = true;
            start();
        }
    });
}

void PasswordKeyring::lookAgain()
{
    // Only a keyring that said it was locked: a late answer of one that did
    // not answer in time is taken anyway, and a stuck one is not asked more.
    if (m_protector.keyringState() != State::Refused || m_protector.keyringSilent() || m_lookingAgain || m_storing)
        return;
    m_lookingAgain = true;
    m_keyring->askUnlocked([this](bool unlocked) {
        if (!unlocked || m_protector.keyringState() != State::Refused) {
            m_lookingAgain = false;
            return;
        }
        auto answered = std::make_shared<bool>(false);
        m_keyring->read([this, answered](Status status, const QByteArray &key, const QString &) {
            if (!std::exchange(*answered, true))
                m_lookingAgain = false;
            readAnswered(int(status), key);
        });
    });
}

void PasswordKeyring::keyNeeded()
{
    if (m_protector.keyringState() == State::Refused) {
        lookAgain();
        return;
    }
    if (m_protector.keyringState() != State::Empty || m_storing || m_protector.canSealNow())
        return;
    QByteArray key(crypto_secretbox_xchacha20poly1305_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    storeKey(key, false);
    sodium_memzero(key.data(), size_t(key.size()));
}

// Stores the key and asks for it back: only a key the keyring returns
// unchanged counts as kept there.
void PasswordKeyring::storeKey(const QByteArray &key, bool fromKeyFile)
{
    m_storing = true;
    auto stored = std::make_shared<QByteArray>(key);
    m_keyring->write(key, [this, stored, fromKeyFile](Status status, const QByteArray &, const QString &) {
        if (!m_storing)
            return; // a late answer after the time limit: the run has decided
        if (status != Status::Ok) {
            m_storing = false;
            sodium_memzero(stored->data(), size_t(stored->size()));
            // The keyring answers but will not keep a key: with a key file
            // the passwords go on under that one; without, nothing is sealed.
            setState(State::Refused);
            return;
        }
        m_keyring->read([this, stored, fromKeyFile](Status readStatus, const QByteArray &returned, const QString &) {
            if (!m_storing)
                return;
            m_storing = false;
            const bool same = readStatus == Status::Ok && returned.size() == stored->size()
                && sodium_memcmp(returned.constData(), stored->constData(), size_t(stored->size())) == 0;
            sodium_memzero(stored->data(), size_t(stored->size()));
            if (!same || !m_protector.setKeyringKey(returned)) {
                setState(State::Refused);
                return;
            }
            if (fromKeyFile)
                m_protector.removeKeyFileHeldByKeyring();
            Q_EMIT changed();
        });
    });
}
