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

// A line's fields: address, user name, password field and what follows
// them (from the third "|" on); the missing ones empty.
struct RecordFields {
    QStringView address;
    QStringView userName;
    QStringView password;
    QStringView more;
};

RecordFields recordFields(QStringView line)
{
    RecordFields fields;
    const qsizetype first = line.indexOf(separator);
    fields.address = first < 0 ? line : line.first(first);
    if (first < 0)
        return fields;
    const qsizetype second = line.indexOf(separator, first + 1);
    fields.userName = line.sliced(first + 1, (second < 0 ? line.size() : second) - first - 1);
    if (second < 0)
        return fields;
    const qsizetype third = line.indexOf(separator, second + 1);
    fields.password = line.sliced(second + 1, (third < 0 ? line.size() : third) - second - 1);
    if (third >= 0)
        fields.more = line.sliced(third);
    return fields;
}

// Appends the forum's line as the file gets it, with passwordField as its
// third field: the line as read while it still holds the forum.
void appendRecord(QByteArray &out, QString &scratch, const ForumLogin &forum, const QString &passwordField)
{
    const QString address = forumAddress(forum.address);
    const QString userName = storableUserName(loginUserName(forum.login));
    const RecordFields read = recordFields(forum.record);
    if (!forum.record.isEmpty() && read.address == address && read.userName == userName
        && read.password == passwordField) {
        out += forum.record.toUtf8();
        return;
    }
    scratch = address + separator + userName + separator + passwordField + forum.moreFields;
    out += scratch.toUtf8();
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
                forum.record = line;
            }
        } else {
            forum.record = line;
        }
        if (fields.size() > 3)
            forum.moreFields = recordFields(line).more.toString();
        forum.login = makeLogin(userName, password);
        parsed.forums.append(std::move(forum));
    }
    return parsed;
}

LoginFileRead readLoginFile(const QString &path, PasswordProtector &protector)
{
    TextFileStyle style;
    const DataFileRead<QStringList> file = readTextFileLines(path, {}, &style);
    LoginFileRead result{file};
    if (file.missing()) {
        result.ok = true; // nothing to read yet: an empty list
        return result;
    }
    if (file.ok)
        result.contents = parseLoginLines(file.contents, protector);
    result.contents.style = style;
    return result;
}

LoginSaveResult encodeLoginFile(QList<ForumLogin> &forums, PasswordProtector &protector, QByteArray *bytes,
                                const TextFileStyle &style)
{
    // Written straight into one buffer: this runs on every keystroke, and a
    // list of a thousand record strings freed at once makes the allocator
    // hand memory back to the system and fault it in again each time.
    QByteArray out;
    out.reserve(forums.size() * 160);
    QString record;
    LoginSaveResult result;
    if (style.byteOrderMark && !forums.isEmpty())
        out += "\xef\xbb\xbf";
    const QByteArray afterRecord = style.lineEnd + style.lineEnd;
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
        appendRecord(out, record, forum, forum.writtenPassword);
        out += afterRecord;
    }
    *bytes = std::move(out);
    return result;
}

QString loginFileLimitProblem(const QList<ForumLogin> &forums, const TextFileStyle &style)
{
    QByteArray out;
    out.reserve(forums.size() * 160);
    QString record;
    if (style.byteOrderMark && !forums.isEmpty())
        out += "\xef\xbb\xbf";
    const QByteArray afterRecord = style.lineEnd + style.lineEnd;
    for (const ForumLogin &forum : forums) {
        appendRecord(out, record, forum,
                     forum.protectedPassword.isEmpty() ? forum.writtenPassword : forum.protectedPassword);
        out += afterRecord;
    }
    return textLimitProblem(out);
}

LoginSaveResult writeLoginFile(const QString &path, QList<ForumLogin> &forums, PasswordProtector &protector,
                               const TextFileStyle &style)
{
    QByteArray bytes;
    LoginSaveResult result = encodeLoginFile(forums, protector, &bytes, style);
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
