#pragma once

#include <QByteArray>
#include <QString>

// Keeps stored forum passwords unreadable to anyone without this user's key.
//
// A password is sealed with libsodium's XChaCha20-Poly1305 secretbox under a
// random 256-bit key. With KeyPlace::File the key lives in the key file
// alone. With KeyPlace::Keyring it lives in the desktop's keyring, which is
// asked asynchronously (PasswordKeyring hands the key over with
// setKeyringKey and says how the keyring answered with setKeyringState); the
// protector itself never waits for the keyring. The key file is used beside
// it: one the keyring has not taken yet, or one made in a run without a
// keyring, still opens what it sealed. The key file is in the per-user
// config folder (never in the data folder, so a copied data folder does not
// carry it), created on first use, readable and writable by its owner only.
//
// Protected text form: "qv1:" followed by base64 of nonce + ciphertext. The
// prefix names the scheme and its version, so a later scheme can be told
// apart; the form holds neither "|" nor a line break. The nonce's first four
// bytes name the key that sealed it (three bytes of the key's hash and where
// the key was kept), the other 20 are random: older fields with a nonce
// fully random are still read, and each field is tried with every key at
// hand, the one it names first.
class PasswordProtector
{
public:
    static constexpr char formPrefix[] = "qv1:";

    // $XDG_CONFIG_HOME/Quorvant/passwords.key
    static QString defaultKeyFilePath();

    enum class KeyPlace {
        File,    // the key file only
        Keyring, // the keyring, beside a key file found or made without one
    };

    // How the keyring answered so far (KeyPlace::Keyring only).
    enum class KeyringState {
        Asking,  // no answer yet
        Open,    // the keyring gave its key (setKeyringKey)
        Empty,   // the keyring answers and holds no key: one can be stored there
        Refused, // locked, refused, or no answer in time: not used this run
        Absent,  // no keyring on the session bus
    };

    explicit PasswordProtector(QString keyFilePath = defaultKeyFilePath(), KeyPlace place = KeyPlace::File);
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector &) = delete;
    PasswordProtector &operator=(const PasswordProtector &) = delete;

    QString keyFilePath() const { return m_keyFilePath; }
    KeyPlace place() const { return m_place; }

    enum class FieldKind {
        Clear,      // not in the protected form: the field is the password itself
        Opened,     // protected and opened with this user's key
        Unopenable, // protected, but no key at hand opens it (another user's, a lost key, altered)
    };
    struct OpenedField {
        FieldKind kind = FieldKind::Clear;
        QString password; // empty for Unopenable
    };

    // Never creates a key: a field no key at hand opens is Unopenable.
    OpenedField open(const QString &field);

    // The protected form of a password; an empty password stays empty. Seals
    // with the keyring's key when it is there, else with the key file's,
    // creating the key file only when no keyring is on the bus and no field
    // sealed with a keyring's key waits unopened (a second key then would
    // split the passwords between two keys for no reason). Returns false
    // (and says why in *error) when no key can be had now; an existing key
    // file that cannot be read is never replaced, since that would lose
    // every password sealed with it.
    bool protect(const QString &password, QString *protectedForm, QString *error);

    // Why the key could not be had the last time a field was opened (lost,
    // damaged, unreadable, not a regular file); empty when it was loaded.
    // With the keyring's key at hand there is none to tell.
    QString keyProblem() const { return m_keyringKey ? QString() : m_keyProblem; }

    // Whether text has the shape of a protected field (prefix, base64, long
    // enough), whether or not this key opens it.
    static bool hasProtectedForm(const QString &field);

    // The keyring's side, set by PasswordKeyring.
    KeyringState keyringState() const { return m_keyringState; }
    void setKeyringState(KeyringState state) { m_keyringState = state; }
    // Refused because it gave no answer in time (not because it is locked).
    bool keyringSilent() const { return m_keyringSilent; }
    void setKeyringSilent(bool silent) { m_keyringSilent = silent; }
    // A key of the wrong size is refused (false).
    bool setKeyringKey(const QByteArray &key);
    bool hasKeyringKey() const { return m_keyringKey != nullptr; }
    // The key file's key, when there is a readable one (for moving it into
    // the keyring); empty otherwise.
    QByteArray keyFileKey();
    // Whether protect() can seal right now without asking anyone.
    bool canSealNow();
    // Once the keyring holds the key file's key, the file goes (read again
    // first: a file holding any other key is kept).
    void removeKeyFileHeldByKeyring();

    // A field sealed with a keyring's key was found and no key at hand
    // opened it.
    bool keyringFieldsWaiting() const { return m_keyringFieldsWaiting; }

    static QString keyringLockedText();
    static QString keyringSilentText();
    // The text for the keyring's refusal: locked, or not answering.
    QString keyringRefusedText() const { return m_keyringSilent ? keyringSilentText() : keyringLockedText(); }
    static QString keyringAwayText();
    static QString keyringAskingText();

private:
    bool loadFileKey(bool createWhenMissing, QString *error);
    bool mayCreateKeyFile() const;

    QString m_keyFilePath;
    KeyPlace m_place = KeyPlace::File;
    KeyringState m_keyringState = KeyringState::Asking;
    // Opening fields at start-up reads the key file once; a key file that
    // failed then is not read again for every further field.
    bool m_fileKeyFailed = false;
    bool m_keyringFieldsWaiting = false;
    bool m_keyringSilent = false;
    unsigned char *m_fileKey = nullptr;    // guarded memory from sodium_malloc
    unsigned char *m_keyringKey = nullptr; // likewise
    QString m_keyProblem;
};
