#pragma once

#include <QString>

// Keeps stored forum passwords unreadable to anyone without this user's key.
//
// A password is sealed with libsodium's XChaCha20-Poly1305 secretbox under a
// random 256-bit key that lives in its own file in the per-user config folder
// (never in the data folder, so a copied data folder does not carry it). The
// key file is created on first use, readable and writable by its owner only.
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

    explicit PasswordProtector(QString keyFilePath = defaultKeyFilePath());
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

    // Whether text has the shape of a protected field (prefix, base64, long
    // enough), whether or not this key opens it.
    static bool hasProtectedForm(const QString &field);

private:
    enum class KeyState { NotLoaded, Loaded };
    bool loadKey(bool createWhenMissing, QString *error);

    QString m_keyFilePath;
    unsigned char *m_key = nullptr; // guarded memory from sodium_malloc
    KeyState m_keyState = KeyState::NotLoaded;
};
