#include "webforms/LoginFile.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "webforms/PasswordProtector.h"


namespace {

constexpr QChar separator = QLatin1Char('|');

// The file has no escape for its separator or for line breaks; the user name
// box refuses them, and anything that slips past is dropped here rather than
// break the line apart.
QString storableUserName(QString userName)
{
    userName.remove(separator);
    userName.remove(QLatin1Char('\r'));
    userName.remove(QLatin1Char('\n'));
    return userName;
}

} // namespace

QString loginUserName(const QString &login)
{
    const qsizetype bar = login.indexOf(separator);
    return bar < 0 ? login : login.left(bar);
}

QString loginPassword(const QString &login)
{
    const qsizetype bar = login.indexOf(separator);
    return bar < 0 ? QString() : login.mid(bar + 1);
}

QString makeLogin(const QString &userName, const QString &password)
{
    return userName + separator + password;
}

QString forumAddress(const QString &location)
{
    QString address = location;
    address.replace(separator, QLatin1String("%7C"));
    address.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    address.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    return address;
}

QString loginFilePath()
{
    return dataFilePath(QString::fromLatin1(DataFiles::forums));
}

ParsedLogins parseLoginLines(const QStringList &lines, PasswordProtector &protector)
{
    ParsedLogins parsed;
    for (const QString &line : lines) {
        if (isSkippedListLine(line))
            continue;
        const QStringList fields = line.split(separator);
        ForumLogin forum;
        forum.address = fields.at(0);
        // Lines of one or two fields are never written by the program; they
        // still get a login each, so every forum keeps its own.
        const QString userName = fields.size() > 1 ? fields.at(1) : QString();
        QString password;
        if (fields.size() > 2) {
            const PasswordProtector::OpenedField opened = protector.open(fields.at(2));
            if (opened.kind == PasswordProtector::FieldKind::Unopenable)
                ++parsed.unopenedPasswords;
            else
                password = opened.password;
            // A clear password gets protected on the next save.
            if (opened.kind != PasswordProtector::FieldKind::Clear) {
                forum.protectedPassword = fields.at(2);
                forum.writtenPassword = fields.at(2);
            }
        }
        forum.login = makeLogin(userName, password);
        parsed.forums.append(std::move(forum));
    }
    return parsed;
}

LoginFileRead readLoginFile(const QString &path, PasswordProtector &protector)
{
    const DataFileRead<QStringList> file = readTextFileLines(path);
    LoginFileRead result{file};
    if (file.missing()) {
        result.ok = true; // nothing to read yet: an empty list
        return result;
    }
    if (file.ok)
        result.contents = parseLoginLines(file.contents, protector);
    return result;
}

LoginSaveResult encodeLoginFile(QList<ForumLogin> &forums, PasswordProtector &protector, QByteArray *bytes)
{
    // Written straight into one buffer: this runs on every keystroke, and a
    // list of a thousand record strings freed at once makes the allocator
    // hand memory back to the system and fault it in again each time.
    QByteArray out;
    out.reserve(forums.size() * 160);
    QString record;
    LoginSaveResult result;
    for (ForumLogin &forum : forums) {
        if (forum.protectedPassword.isEmpty()) {
            QString error;
            if (!protector.protect(loginPassword(forum.login), &forum.protectedPassword, &error)) {
                if (protector.place() != PasswordProtector::KeyPlace::Keyring)
                    return FileResult::failed({{}, error, FileFailureKind::Contents});
                ++result.waitingPasswords;
                result.waitingReason = error;
            }
        }
        if (!forum.protectedPassword.isEmpty() || loginPassword(forum.login).isEmpty())
            forum.writtenPassword = forum.protectedPassword;
        record = forumAddress(forum.address) + separator + storableUserName(loginUserName(forum.login)) + separator
            + forum.writtenPassword;
        out += record.toUtf8();
        out += "\r\n\r\n";
    }
    *bytes = std::move(out);
    return result;
}

LoginSaveResult writeLoginFile(const QString &path, QList<ForumLogin> &forums, PasswordProtector &protector)
{
    QByteArray bytes;
    LoginSaveResult result = encodeLoginFile(forums, protector, &bytes);
    if (!result.ok)
        return result;
    const FileResult written = writeFileAtomically(path, bytes, /*privateToUser=*/true);
    if (!written.ok)
        return written;
    return result;
}

QString loginSaveErrorText(const LoginSaveResult &result)
{
    return QStringLiteral("There was an error saving your logins.\r\n\r\nError Number ")
        + QString::number(int(result.number())) + QStringLiteral("\r\n") + result.failure.text();
}
