#pragma once

#include <QString>

// Keeps stored forum passwords unreadable to anyone without this user's key.
//
// A password is sealed with libsodium's XChaCha20-Poly1305 secretbox under a
// random 256-bit key. With KeyPlace::Keyring the key lives in the desktop's
// keyring (SecretServiceKey) and the key file is used only when no keyring
// answers; a key file found while a keyring answers is moved into it, and
// removed only once the keyring has given it back unchanged. The key file is
// in the per-user config folder (never in the data folder, so a copied data
// folder does not carry it), created on first use, readable and writable by
// its owner only.
//
// Protected text form: "qv1:" followed by base64 of nonce + ciphertext. The
// prefix names the scheme and its version, so a later scheme can be told
// apart; the form holds neither "|" nor a line break.
class PasswordProtector
{
public:
    static constexpr char formPrefix[] = "qv1:";

    // $XDG_CONFIG_HOME/Quorvant/passwords.key
    static QString defaultKeyFilePath();

    enum class KeyPlace {
        File,    // the key file only
        Keyring, // the keyring; the key file when no keyring answers
    };

    explicit PasswordProtector(QString keyFilePath = defaultKeyFilePath(), KeyPlace place = KeyPlace::File);
    ~PasswordProtector();
    PasswordProtector(const PasswordProtector &) = delete;
    PasswordProtector &operator=(const PasswordProtector &) = delete;

    QString keyFilePath() const { return m_keyFilePath; }

    enum class FieldKind {
        Clear,      // not in the protected form: the field is the password itself
        Opened,     // protected and opened with this user's key
        Unopenable, // protected, but this key does not open it (another user's, a lost key, altered)
    };
    struct OpenedField {
        FieldKind kind = FieldKind::Clear;
        QString password; // empty for Unopenable
    };

    // Never creates the key: a missing key makes protected fields Unopenable.
    OpenedField open(const QString &field);

    // The protected form of a password; an empty password stays empty. Reads
    // the key, creating it when there is none yet. Returns false (and says
    // why in *error) when no key can be had; an existing key file that cannot
    // be read is never replaced, since that would lose every password sealed
    // with it.
    bool protect(const QString &password, QString *protectedForm, QString *error);

    // Why the key could not be had the last time a field was opened (lost,
    // damaged, unreadable, not a regular file); empty when it was loaded.
    QString keyProblem() const { return m_keyProblem; }

    // Whether text has the shape of a protected field (prefix, base64, long
    // enough), whether or not this key opens it.
    static bool hasProtectedForm(const QString &field);

    // True after the keyring answered but was locked or refused the key: the
    // protected passwords stay as they are until it opens. Every later use
    // asks the keyring again.
    bool keyringLocked() const { return m_keyringLocked; }

    static QString keyringLockedText();

private:
    enum class KeyState { NotLoaded, Loaded };
    bool loadKey(bool createWhenMissing, QString *error);
    enum class KeyringAnswer { Loaded, NoKeyring, Failed };
    KeyringAnswer loadKeyFromKeyring(bool createWhenMissing, QString *error);
    bool moveKeyFileIntoKeyring();

    QString m_keyFilePath;
    KeyPlace m_place = KeyPlace::File;
    bool m_keyringLocked = false;
    // Opening fields at start-up asks once; a keyring that failed then is not
    // asked again for every further field.
    bool m_openFailed = false;
    unsigned char *m_key = nullptr; // guarded memory from sodium_malloc
    KeyState m_keyState = KeyState::NotLoaded;
    QString m_keyProblem;
};
