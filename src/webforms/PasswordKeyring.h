#pragma once

#include "webforms/PasswordProtector.h"

#include <QObject>

class SecretServiceKey;

// Gets the password key from the keyring for a PasswordProtector without
// ever holding the window: asks once at start, moves a key file the keyring
// does not hold yet into it, and stores a new key there when one is needed
// and the keyring holds none. Each step has the keyring's time limit; a
// keyring that does not answer in time or stays locked is Refused for this
// run, yet a key it gives later (the user unlocked it at last) is still
// taken; one that was locked and is found unlocked when a password is saved
// or pasted is asked again (keyNeeded, lookAgain). A keyring that was not on
// the bus is asked as soon as it appears there (started later, or started
// again). The protector learns each answer (setKeyringState, setKeyringKey);
// changed() follows every change of its state.
class PasswordKeyring : public QObject
{
    Q_OBJECT
public:
    PasswordKeyring(PasswordProtector &protector, QObject *parent = nullptr);
    ~PasswordKeyring() override;

    // Asks the keyring for its key. Without a keyring on the bus the state
    // is Absent at once; otherwise the answer comes through the event loop.
    void start();
    // A password waits to be sealed: when the keyring answers and holds no
    // key (and no key file is there to move), a new key is stored in it.
    // With a keyring that refused earlier in this run, locked then, this
    // asks it again once it is found unlocked (the user unlocked it in the
    // desktop's own program): a key it gives is taken as at start.
    void keyNeeded();
    // The user wants a password the keyring's key opens (Paste Password on
    // a password still closed): a keyring locked earlier in this run is
    // asked again once it is found unlocked. Finding that out prompts no
    // one, and one such question is under way at a time.
    void lookAgain();

    void setTimeLimit(int milliseconds);

Q_SIGNALS:
    void changed();

private:
    void readAnswered(int status, const QByteArray &key);
    void storeKey(const QByteArray &key, bool fromKeyFile);
    void setState(PasswordProtector::KeyringState state);
    void watchForKeyring();

    PasswordProtector &m_protector;
    SecretServiceKey *m_keyring = nullptr;
    class QDBusServiceWatcher *m_busWatcher = nullptr;
    bool m_storing = false;
    bool m_askedAgain = false;
    bool m_lookingAgain = false;
};
