#include "webforms/PasswordProtector.h"

#include "app/FileIo.h"
#include "app/ProductInfo.h"
#include "app/PosixFile.h"
#include "app/SystemError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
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
    return what + QStringLiteral(": ") + systemErrorText(error);
}

enum class KeyFileRead { Ok, Missing, Failed };

KeyFileRead readKeyFile(const QByteArray &path, unsigned char *key, QString *error)
{
    // Never blocks on a named pipe and never follows a link to someone
    // else's file; what was opened is checked before a byte is read.
    const int fd = PosixFile::openNoFollow(path, O_RDONLY);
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
    const bool ok = PosixFile::readExactly(fd, key, keyBytes);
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
    PosixFile::syncFolder(QFileInfo(path).absolutePath());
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
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && PosixFile::writeAll(fd, key, keyBytes) && ::fsync(fd) == 0;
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

PasswordProtector::~PasswordProtector()
{
    // sodium_free wipes the keys too.
    if (m_fileKey)
        sodium_free(m_fileKey);
    if (m_keyringKey)
        sodium_free(m_keyringKey);
}

QString PasswordProtector::keyringLockedText()
{
    return QStringLiteral("Your keyring is locked or refused the password key, so your saved passwords stay locked "
                          "until the keyring opens. They are kept unchanged, and no password is saved in clear "
                          "meanwhile.");
}

QString PasswordProtector::keyringSilentText()
{
    return QStringLiteral("Your keyring does not answer, so your saved passwords stay locked for now. They are kept "
                          "unchanged; passwords you type are kept for this session and saved, encrypted, if the "
                          "keyring answers later, never in clear.");
}

QString PasswordProtector::keyringAwayText()
{
    return QStringLiteral("Your keyring is not running, and some saved passwords were sealed with its key. "
                          "Passwords you type now are kept meanwhile and saved, encrypted, as soon as the keyring "
                          "runs again; no password is saved in clear.");
}

QString PasswordProtector::keyringAskingText()
{
    return QStringLiteral("Waiting for your keyring: passwords you type are kept meanwhile and saved, encrypted, as "
                          "soon as it answers.");
}

namespace {

unsigned char *newKeyMemory()
{
    // Guarded, locked memory: kept out of swap and wiped when freed.
    return static_cast<unsigned char *>(sodium_malloc(keyBytes));
}

constexpr unsigned char keyringPlace = 'K';
constexpr unsigned char filePlace = 'F';
constexpr size_t tagBytes = 4;

// The first bytes of a nonce: three bytes of the key's hash and where the
// key is kept. Nothing of the key can be learnt from them.
void keyTag(const unsigned char *key, unsigned char place, unsigned char *tag)
{
    static const unsigned char context[] = "Quorvant password key";
    unsigned char hash[crypto_generichash_BYTES_MIN];
    crypto_generichash(hash, sizeof hash, context, sizeof context - 1, key, keyBytes);
    std::memcpy(tag, hash, tagBytes - 1);
    tag[tagBytes - 1] = place;
}

bool tagNames(const unsigned char *nonce, const unsigned char *key)
{
    unsigned char tag[tagBytes];
    keyTag(key, filePlace, tag);
    return std::memcmp(tag, nonce, tagBytes - 1) == 0;
}

} // namespace

bool PasswordProtector::loadFileKey(bool createWhenMissing, QString *error)
{
    if (m_fileKey)
        return true;
    QString ignored;
    if (!error)
        error = &ignored;
    if (!sodiumReady()) {
        *error = QStringLiteral("The encryption library could not be started.");
        return false;
    }
    unsigned char *key = newKeyMemory();
    if (!key) {
        *error = QStringLiteral("There is not enough memory for the password key.");
        return false;
    }
    KeyFileRead result = readKeyFile(QFile::encodeName(m_keyFilePath), key, error);
    if (result == KeyFileRead::Missing) {
        if (createWhenMissing) {
            result = createKeyFile(m_keyFilePath, key, error);
        } else if (m_place == KeyPlace::File || m_keyringState == KeyringState::Absent) {
            *error = QStringLiteral("The password key %1 is missing: it was lost or removed.").arg(m_keyFilePath);
        } else {
            *error = QStringLiteral("The password key is neither in the keyring nor in %1: it was lost or removed.")
                         .arg(m_keyFilePath);
        }
    }
    if (result != KeyFileRead::Ok) {
        sodium_free(key);
        return false;
    }
    m_fileKey = key;
    m_fileKeyFailed = false;
    m_keyProblem.clear();
    return true;
}

bool PasswordProtector::setKeyringKey(const QByteArray &key)
{
    if (key.size() != qsizetype(keyBytes) || !sodiumReady())
        return false;
    if (!m_keyringKey)
        m_keyringKey = newKeyMemory();
    if (!m_keyringKey)
        return false;
    std::memcpy(m_keyringKey, key.constData(), keyBytes);
    m_keyringState = KeyringState::Open;
    m_keyProblem.clear();
    return true;
}

QByteArray PasswordProtector::keyFileKey()
{
    if (!loadFileKey(false, nullptr))
        return {};
    return QByteArray(reinterpret_cast<const char *>(m_fileKey), qsizetype(keyBytes));
}

void PasswordProtector::removeKeyFileHeldByKeyring()
{
    if (!m_keyringKey)
        return;
    auto *inFile = newKeyMemory();
    if (!inFile)
        return;
    // Read again right now: a file holding any other key is never lost.
    QString ignored;
    const QByteArray path = QFile::encodeName(m_keyFilePath);
    if (readKeyFile(path, inFile, &ignored) == KeyFileRead::Ok
        && sodium_memcmp(inFile, m_keyringKey, keyBytes) == 0 && ::unlink(path.constData()) == 0) {
        syncFolderOf(m_keyFilePath);
        if (m_fileKey) {
            sodium_free(m_fileKey);
            m_fileKey = nullptr;
        }
    }
    sodium_free(inFile);
}

bool PasswordProtector::mayCreateKeyFile() const
{
    return m_place == KeyPlace::File || (m_keyringState == KeyringState::Absent && !m_keyringFieldsWaiting);
}

bool PasswordProtector::canSealNow()
{
    return m_keyringKey || loadFileKey(false, nullptr) || mayCreateKeyFile();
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
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    if (!m_fileKey && !m_fileKeyFailed && !loadFileKey(false, &m_keyProblem))
        m_fileKeyFailed = true;
    // The key the nonce names first, then the other one.
    const unsigned char *keys[2] = {m_keyringKey, m_fileKey};
    if (keys[1] && tagNames(bytes, keys[1]))
        std::swap(keys[0], keys[1]);
    const size_t cipherSize = size_t(sealed.size()) - nonceBytes;
    QByteArray plain(qsizetype(cipherSize - macBytes), Qt::Uninitialized);
    auto *plainBytes = reinterpret_cast<unsigned char *>(plain.data());
    for (const unsigned char *key : keys) {
        if (key
            && crypto_secretbox_xchacha20poly1305_open_easy(plainBytes, bytes + nonceBytes, cipherSize, bytes, key)
                == 0) {
            // Decoded as sealed: a password that starts with U+FEFF keeps it
            // (QString::fromUtf8 would drop it as a byte-order mark).
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            OpenedField opened{FieldKind::Opened, decoder.decode(plain)};
            sodium_memzero(plainBytes, size_t(plain.size()));
            return opened;
        }
    }
    // Sealed with a keyring's key while that keyring is not at hand: it may
    // come back, so no second key is made meanwhile.
    if (!m_keyringKey && bytes[tagBytes - 1] == keyringPlace)
        m_keyringFieldsWaiting = true;
    return {FieldKind::Unopenable, {}};
}

bool PasswordProtector::protect(const QString &password, QString *protectedForm, QString *error)
{
    protectedForm->clear();
    if (password.isEmpty())
        return true;
    QString ignored;
    if (!error)
        error = &ignored;
    const unsigned char *key = m_keyringKey;
    unsigned char place = keyringPlace;
    if (!key) {
        QString fileError;
        if (!loadFileKey(mayCreateKeyFile(), &fileError)) {
            // A key file that exists but cannot be read is said as it is.
            if (m_place == KeyPlace::File || QFileInfo::exists(m_keyFilePath) || mayCreateKeyFile())
                *error = fileError;
            else if (m_keyringState == KeyringState::Refused)
                *error = keyringRefusedText();
            else if (m_keyringState == KeyringState::Absent)
                *error = keyringAwayText();
            else
                *error = keyringAskingText();
            return false;
        }
        key = m_fileKey;
        place = filePlace;
    }
    QByteArray plain = password.toUtf8();
    QByteArray sealed(qsizetype(nonceBytes + macBytes) + plain.size(), Qt::Uninitialized);
    auto *sealedBytes = reinterpret_cast<unsigned char *>(sealed.data());
    auto *plainBytes = reinterpret_cast<unsigned char *>(plain.data());
    // The key's tag, then 160 random bits: a collision stays out of reach.
    keyTag(key, place, sealedBytes);
    randombytes_buf(sealedBytes + tagBytes, nonceBytes - tagBytes);
    crypto_secretbox_xchacha20poly1305_easy(sealedBytes + nonceBytes, plainBytes, size_t(plain.size()), sealedBytes,
                                            key);
    sodium_memzero(plainBytes, size_t(plain.size()));
    *protectedForm = QLatin1StringView(formPrefix) + QString::fromLatin1(sealed.toBase64());
    return true;
}
