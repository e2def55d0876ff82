#pragma once

#include <QByteArray>
#include <QString>

// The password key as an entry of the desktop's keyring (the Secret Service:
// GNOME Keyring, KWallet), reached through QtKeychain. Each call waits for
// the keyring's answer; user input is held back meanwhile.
class SecretServiceKey
{
public:
    enum class Status {
        Ok,        // done; for read, the key is in *key
        Missing,   // the keyring answers but holds no key for us
        NoService, // no keyring answers on the session bus
        Refused,   // the keyring is locked or refused (no unlock, access denied, ...)
    };

    // Whether a keyring service is on the session bus (running or startable).
    static bool serviceAvailable();

    Status read(QByteArray *key, QString *error = nullptr) const;
    Status write(const QByteArray &key, QString *error = nullptr) const;
    Status remove(QString *error = nullptr) const;

    // The entry's service and key names, as keyring browsers show them.
    static QString serviceName();
    static QString entryName();
};
