#include "webforms/PasswordProtector.h"

#include "app/FileIo.h"
#include "app/ProductInfo.h"
#include "webforms/SecretServiceKey.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t keyBytes = crypto_secretbox_xchacha20poly1305_KEYBYTES;
constexpr size_t nonceBytes = crypto_secretbox_xchacha20poly1305_NONCEBYTES;
constexpr size_t macBytes = crypto_secretbox_xchacha20poly1305_MACBYTES;
static_assert(keyBytes == 32, "a 256-bit key");

bool sodiumReady()
{
    // sodium_init must run once before anything else of the library; a
    // function-local static does that exactly once, thread-safely.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString systemError(const QString &what, int error)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// Reads exactly size bytes or fails.
bool readAll(int fd, unsigned char *into, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char *from, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, from + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

enum class KeyFileRead { Ok, Missing, Failed };

KeyFileRead readKeyFile(const QByteArray &path, unsigned char *key, QString *error)
{
    // Never blocks on a named pipe and never follows a link to someone
    // else's file; what was opened is checked before a byte is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        if (openError == ENOENT)
            return KeyFileRead::Missing;
        const QString refusal = refusedFileReason(QFile::decodeName(path));
        *error = refusal.isEmpty()
            ? systemError(QStringLiteral("The password key could not be read"), openError)
            : QStringLiteral("The password key file is not used: ") + refusal + QLatin1Char('.');
        return KeyFileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = systemError(QStringLiteral("The password key could not be read"), errno);
        ::close(fd);
        return KeyFileRead::Failed;
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        *error = QStringLiteral("The password key file is not used: ") + refusedFileReason(QFile::decodeName(path))
            + QLatin1Char('.');
        return KeyFileRead::Failed;
    }
    if (info.st_size != off_t(keyBytes)) {
        ::close(fd);
        *error = QStringLiteral("The password key file is damaged (it is not a %1-byte file).").arg(keyBytes);
        return KeyFileRead::Failed;
    }
    // A key someone loosened by hand is tightened again; failing that is no
    // reason to refuse the key.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        (void)::fchmod(fd, S_IRUSR | S_IWUSR);
    const bool ok = readAll(fd, key, keyBytes);
    const int readError = errno;
    ::close(fd);
    if (!ok) {
        *error = systemError(QStringLiteral("The password key could not be read"), readError);
        return KeyFileRead::Failed;
    }
    return KeyFileRead::Ok;
}

// Makes a new or removed key file's name durable.
void syncFolderOf(const QString &path)
{
    const int folderFd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
}

// Writes a fresh key into a private temporary file (mode 0600 from its
// creation) and links it to its final name, so the key file appears whole or
// not at all, and never replaces a key another instance made meanwhile.
KeyFileRead createKeyFile(const QString &keyFilePath, unsigned char *key, QString *error)
{
    const QString folder = QFileInfo(keyFilePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder for the password key could not be created: ") + folder;
        return KeyFileRead::Failed;
    }
    const QByteArray path = QFile::encodeName(keyFilePath);
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(QStringLiteral("The password key could not be created"), errno);
        return KeyFileRead::Failed;
    }
    randombytes_buf(key, keyBytes);
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key, keyBytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.constData());
        sodium_memzero(key, keyBytes);
        *error = systemError(QStringLiteral("The password key could not be written"), writeError);
        return KeyFileRead::Failed;
    }
    const int linked = ::link(temporary.constData(), path.constData());
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked != 0) {
        sodium_memzero(key, keyBytes);
        if (linkError == EEXIST) // another instance was first: use its key
            return readKeyFile(path, key, error);
        *error = systemError(QStringLiteral("The password key could not be created"), linkError);
        return KeyFileRead::Failed;
    }
    syncFolderOf(keyFilePath);
    return KeyFileRead::Ok;
}

} // namespace

QString PasswordProtector::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QString::fromUtf8(ProductInfo::productName) + QStringLiteral("/passwords.key");
}

PasswordProtector::PasswordProtector(QString keyFilePath, KeyPlace place)
    : m_keyFilePath(std::move(keyFilePath))
    , m_place(place)
{
}

QString PasswordProtector::keyringLockedText()
{
    return QStringLiteral("Your keyring is locked or refused the password key, so your saved passwords stay locked "
                          "until the keyring opens. They are kept unchanged, and no password is saved in clear "
                          "meanwhile.");
}

namespace {

void wipe(QByteArray &bytes)
{
    sodium_memzero(bytes.data(), size_t(bytes.size()));
}

// Stores the key and asks for it back: only a key the keyring returns
// unchanged counts as kept there.
bool storeVerified(const SecretServiceKey &keyring, const unsigned char *key)
{
    QByteArray bytes(reinterpret_cast<const char *>(key), qsizetype(keyBytes));
    const bool written = keyring.write(bytes) == SecretServiceKey::Status::Ok;
    wipe(bytes);
    if (!written)
        return false;
    QByteArray returned;
    const bool same = keyring.read(&returned) == SecretServiceKey::Status::Ok
        && returned.size() == qsizetype(keyBytes) && sodium_memcmp(returned.constData(), key, keyBytes) == 0;
    wipe(returned);
    return same;
}

// Removes the key file when it holds exactly this key (the keyring has it),
// so a file holding any other key is never lost.
void removeKeyFileHolding(const QString &keyFilePath, const unsigned char *key)
{
    auto *inFile = static_cast<unsigned char *>(sodium_malloc(keyBytes));
    if (!inFile)
        return;
    QString ignored;
    const QByteArray path = QFile::encodeName(keyFilePath);
    if (readKeyFile(path, inFile, &ignored) == KeyFileRead::Ok && sodium_memcmp(inFile, key, keyBytes) == 0
        && ::unlink(path.constData()) == 0)
        syncFolderOf(keyFilePath);
    sodium_free(inFile);
}

} // namespace

PasswordProtector::KeyringAnswer PasswordProtector::loadKeyFromKeyring(bool createWhenMissing, QString *error)
{
    const SecretServiceKey keyring;
    QByteArray stored;
    const SecretServiceKey::Status status = keyring.read(&stored);
    const QByteArray keyFile = QFile::encodeName(m_keyFilePath);
    switch (status) {
    case SecretServiceKey::Status::NoService:
        return KeyringAnswer::NoKeyring;
    case SecretServiceKey::Status::Ok: {
        m_keyringLocked = false;
        const bool whole = stored.size() == qsizetype(keyBytes);
        if (whole)
            std::memcpy(m_key, stored.constData(), keyBytes);
        wipe(stored);
        if (!whole) {
            *error = QStringLiteral("The password key in your keyring is damaged (it is not a %1-byte key).")
                         .arg(keyBytes);
            return KeyringAnswer::Failed;
        }
        // A key file an earlier move could not remove goes now.
        removeKeyFileHolding(m_keyFilePath, m_key);
        return KeyringAnswer::Loaded;
    }
    case SecretServiceKey::Status::Refused: {
        m_keyringLocked = true;
        // A key file not moved yet still opens the passwords meanwhile.
        QString ignored;
        if (readKeyFile(keyFile, m_key, &ignored) == KeyFileRead::Ok)
            return KeyringAnswer::Loaded;
        *error = keyringLockedText();
        return KeyringAnswer::Failed;
    }
    case SecretServiceKey::Status::Missing:
        break;
    }
    m_keyringLocked = false;
    switch (readKeyFile(keyFile, m_key, error)) {
    case KeyFileRead::Ok:
        // Moved only when the keyring gives it back unchanged; otherwise the
        // file stays and is tried again at the next start.
        if (storeVerified(keyring, m_key))
            removeKeyFileHolding(m_keyFilePath, m_key);
        return KeyringAnswer::Loaded;
    case KeyFileRead::Failed:
        return KeyringAnswer::Failed;
    case KeyFileRead::Missing:
        break;
    }
    if (!createWhenMissing) {
        *error = QStringLiteral("The password key is neither in the keyring nor in %1: it was lost or removed.")
                     .arg(m_keyFilePath);
        return KeyringAnswer::Failed;
    }
    randombytes_buf(m_key, keyBytes);
    if (storeVerified(keyring, m_key))
        return KeyringAnswer::Loaded;
    // The keyring answers but will not keep a key: no key file behind its back.
    m_keyringLocked = true;
    *error = keyringLockedText();
    return KeyringAnswer::Failed;
}

PasswordProtector::~PasswordProtector()
{
    if (m_key)
        sodium_free(m_key); // wipes it too
}

bool PasswordProtector::loadKey(bool createWhenMissing, QString *error)
{
    if (m_keyState == KeyState::Loaded)
        return true;
    QString ignored;
    if (!error)
        error = &ignored;
    if (!sodiumReady()) {
        *error = QStringLiteral("The encryption library could not be started.");
        return false;
    }
    if (!m_key) {
        // Guarded, locked memory: kept out of swap and wiped when freed.
        m_key = static_cast<unsigned char *>(sodium_malloc(keyBytes));
        if (!m_key) {
            *error = QStringLiteral("There is not enough memory for the password key.");
            return false;
        }
    }
    if (m_place == KeyPlace::Keyring) {
        switch (loadKeyFromKeyring(createWhenMissing, error)) {
        case KeyringAnswer::Loaded:
            m_keyState = KeyState::Loaded;
            m_openFailed = false;
            m_keyProblem.clear();
            return true;
        case KeyringAnswer::Failed:
            sodium_memzero(m_key, keyBytes);
            return false;
        case KeyringAnswer::NoKeyring:
            break;
        }
    }
    KeyFileRead result = readKeyFile(QFile::encodeName(m_keyFilePath), m_key, error);
    if (result == KeyFileRead::Missing) {
        if (!createWhenMissing) {
            *error = QStringLiteral("The password key %1 is missing: it was lost or removed.").arg(m_keyFilePath);
            return false;
        }
        result = createKeyFile(m_keyFilePath, m_key, error);
    }
    if (result != KeyFileRead::Ok) {
        sodium_memzero(m_key, keyBytes);
        return false;
    }
    m_keyState = KeyState::Loaded;
    m_openFailed = false;
    m_keyProblem.clear();
    return true;
}

namespace {

// The decoded nonce + ciphertext when field has the protected form.
bool decodeProtectedForm(const QString &field, QByteArray *sealed)
{
    const QLatin1StringView prefix(PasswordProtector::formPrefix);
    if (!field.startsWith(prefix))
        return false;
    const QByteArray encoded = QStringView(field).mid(prefix.size()).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < qsizetype(nonceBytes + macBytes))
        return false;
    // Only the exact text this program writes counts; anything else is taken
    // for a password that happens to start like one.
    if (decoded.decoded.toBase64() != encoded)
        return false;
    *sealed = std::move(decoded.decoded);
    return true;
}

} // namespace

bool PasswordProtector::hasProtectedForm(const QString &field)
{
    QByteArray sealed;
    return decodeProtectedForm(field, &sealed);
}

PasswordProtector::OpenedField PasswordProtector::open(const QString &field)
{
    QByteArray sealed;
    if (!decodeProtectedForm(field, &sealed))
        return {FieldKind::Clear, field};
    if (m_openFailed || !loadKey(false, &m_keyProblem)) {
        m_openFailed = true;
        return {FieldKind::Unopenable, {}};
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    const size_t cipherSize = size_t(sealed.size()) - nonceBytes;
    QByteArray plain(qsizetype(cipherSize - macBytes), Qt::Uninitialized);
    auto *plainBytes = reinterpret_cast<unsigned char *>(plain.data());
    if (crypto_secretbox_xchacha20poly1305_open_easy(plainBytes, bytes + nonceBytes, cipherSize, bytes, m_key) != 0)
        return {FieldKind::Unopenable, {}};
    OpenedField opened{FieldKind::Opened, QString::fromUtf8(plain)};
    sodium_memzero(plainBytes, size_t(plain.size()));
    return opened;
}

bool PasswordProtector::protect(const QString &password, QString *protectedForm, QString *error)
{
    protectedForm->clear();
    if (password.isEmpty())
        return true;
    if (!loadKey(true, error))
        return false;
    QByteArray plain = password.toUtf8();
    QByteArray sealed(qsizetype(nonceBytes + macBytes) + plain.size(), Qt::Uninitialized);
    auto *sealedBytes = reinterpret_cast<unsigned char *>(sealed.data());
    auto *plainBytes = reinterpret_cast<unsigned char *>(plain.data());
    // A fresh random nonce every time: with 192 bits a collision is out of reach.
    randombytes_buf(sealedBytes, nonceBytes);
    crypto_secretbox_xchacha20poly1305_easy(sealedBytes + nonceBytes, plainBytes, size_t(plain.size()), sealedBytes,
                                            m_key);
    sodium_memzero(plainBytes, size_t(plain.size()));
    *protectedForm = QLatin1StringView(formPrefix) + QString::fromLatin1(sealed.toBase64());
    return true;
}
