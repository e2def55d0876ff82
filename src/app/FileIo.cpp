#include "app/FileIo.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

QString writeFileAtomically(const QString &path, const QByteArray &contents, bool privateToUser)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (privateToUser
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return file.errorString();
    }
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    if (privateToUser)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

QString writeScratchFile(const QString &path, QStringView text)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        return file.errorString();
    // A file made before with wider permissions is narrowed too.
    if (!file.setPermissions(ownerOnly))
        return file.errorString();
    constexpr qsizetype piece = 64 * 1024;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = std::min(piece, text.size() - at);
        // A surrogate pair is encoded together.
        if (at + length < text.size() && text[at + length - 1].isHighSurrogate())
            --length;
        const QByteArray bytes = text.mid(at, length).toUtf8();
        if (file.write(bytes) != bytes.size())
            return file.errorString();
        at += length;
    }
    if (!file.flush())
        return file.errorString();
    return {};
}

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (ch == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start).toString());
    return lines;
}

TextFileLines readTextFileLines(const QString &path)
{
    TextFileLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.lines = splitTextLines(QString::fromUtf8(bytes));
    return result;
}

bool isSkippedListLine(const QString &line)
{
    return line.isEmpty() || line == QLatin1String(" ");
}

QByteArray encodeRecordList(const QStringList &records)
{
    QByteArray out;
    for (const QString &record : records) {
        out += record.toUtf8();
        out += "\r\n\r\n";
    }
    return out;
}
