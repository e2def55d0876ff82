// posts2.txt: the forum list with its logins and protected passwords.
//
// Input: the file's bytes. Every 0x01 byte in them is replaced by the
// protected form of one of a few passwords, sealed with this process's key
// (a fixed key in a scratch config folder), so inputs hold fields that open
// as well as ones that do not.
//
// Checks:
// - reading the file gives one forum per line that is not empty or a single
//   space, with the address as its first field;
// - writing the forums and reading them back gives the same forums (address,
//   login and protected field), the same count of unopened passwords, and a
//   file readable by its owner only (a U+FEFF starting the first address
//   reads back as a byte-order mark, see FuzzSupport::withoutByteOrderMark,
//   and a first line of nothing else then reads back as a blank line);
// - a password field is never written in clear once it was protected.

#include "FuzzSupport.h"

#include "app/FileIo.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"

#include <QDir>
#include <QFile>

namespace {

QString fixedKeyFile()
{
    const QString folder = FuzzSupport::useScratchDataFolder() + QStringLiteral("/config");
    QDir().mkpath(folder);
    const QString keyPath = folder + QStringLiteral("/passwords.key");
    QFile key(keyPath);
    if (!key.open(QIODevice::WriteOnly) || key.write(QByteArray(32, '\x5A')) != 32)
        std::abort();
    key.close();
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return keyPath;
}

PasswordProtector &protector()
{
    static PasswordProtector instance(fixedKeyFile());
    return instance;
}

const QStringList &sealedFields()
{
    static const QStringList fields = [] {
        QStringList sealed;
        const QString passwords[] = {QStringLiteral("secret"), QStringLiteral("p|pe"), QStringLiteral("\u00e9\u4e2d"),
                                     QStringLiteral(" "), QStringLiteral("qv1:")};
        for (const QString &password : passwords) {
            QString field;
            QString error;
            if (!protector().protect(password, &field, &error))
                std::abort();
            sealed.append(field);
        }
        return sealed;
    }();
    return fields;
}

QByteArray withSealedFields(const uint8_t *data, size_t size)
{
    QByteArray bytes;
    int next = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0x01)
            bytes += sealedFields().at(next++ % sealedFields().size()).toLatin1();
        else
            bytes += char(data[i]);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString folder = FuzzSupport::useScratchDataFolder();
    const QByteArray bytes = withSealedFields(data, size);
    const QString path = loginFilePath();
    FUZZ_CHECK(writeFileAtomically(path, bytes).ok);

    const LoginFileRead read = readLoginFile(path, protector());
    if (!FuzzSupport::isWellFormedUtf8(bytes)) {
        FUZZ_CHECK(!read.ok && !read.failure.reason.isEmpty() && read.contents.forums.isEmpty());
        return 0;
    }
    FUZZ_CHECK(read.ok);
    QStringList records;
    for (const QString &line : splitTextLines(QString::fromUtf8(bytes))) {
        if (!isSkippedListLine(line))
            records.append(line);
    }
    FUZZ_CHECK(read.contents.forums.size() == records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        FUZZ_CHECK(read.contents.forums.at(i).address == records.at(i).section(QLatin1Char('|'), 0, 0));

    QList<ForumLogin> forums = read.contents.forums;
    const LoginSaveResult saved = writeLoginFile(path, forums, protector());
    FUZZ_CHECK(saved.ok);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    FUZZ_CHECK((QFile::permissions(path) & others) == 0);
    for (const ForumLogin &forum : std::as_const(forums)) {
        // Every password that is there went out protected.
        if (!loginPassword(forum.login).isEmpty())
            FUZZ_CHECK(PasswordProtector::hasProtectedForm(forum.protectedPassword));
    }

    LoginFileRead again = readLoginFile(path, protector());
    if (!forums.isEmpty()) {
        forums.first().address = FuzzSupport::withoutByteOrderMark(forums.first().address);
        // A first line kept as it was read that is nothing but the mark (and
        // a space) reads back as a blank line, which is no forum.
        const QString firstLine = read.contents.forums.first().record;
        if (!firstLine.isEmpty() && isSkippedListLine(FuzzSupport::withoutByteOrderMark(firstLine)))
            forums.removeFirst();
    }
    // The lines as read differ where the save sealed a clear password or
    // dropped the byte-order mark; what they hold is compared.
    for (ForumLogin &forum : forums)
        forum.record.clear();
    for (ForumLogin &forum : again.contents.forums)
        forum.record.clear();
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.contents.unopenedPasswords == read.contents.unopenedPasswords);
    if (again.contents.forums != forums) {
        for (qsizetype i = 0; i < qMin(again.contents.forums.size(), forums.size()); ++i) {
            if (again.contents.forums.at(i) == forums.at(i))
                continue;
            std::fprintf(stderr, "forum %lld: \"%s\" \"%s\" \"%s\"\nread back as \"%s\" \"%s\" \"%s\"\n",
                         qlonglong(i), FuzzSupport::escaped(forums.at(i).address).constData(),
                         FuzzSupport::escaped(forums.at(i).login).constData(),
                         FuzzSupport::escaped(forums.at(i).protectedPassword).constData(),
                         FuzzSupport::escaped(again.contents.forums.at(i).address).constData(),
                         FuzzSupport::escaped(again.contents.forums.at(i).login).constData(),
                         FuzzSupport::escaped(again.contents.forums.at(i).protectedPassword).constData());
            break;
        }
        FUZZ_CHECK(again.contents.forums == forums);
    }
    return 0;
}
