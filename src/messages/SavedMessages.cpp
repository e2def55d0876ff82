#include "messages/SavedMessages.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "messages/MessageRecord.h"

namespace {

const QLatin1String lineEnd("\r\n");

// Reads the lines of an existing file; a missing file is an empty list, but a
// file that is there and cannot be read is an error, so it is never
// overwritten with less than it holds.
bool readExistingLines(const QString &path, QStringList *lines, QString *error)
{
    TextFileLines read = readTextFileLines(path);
    if (read.missing) {
        lines->clear();
        return true;
    }
    if (!read.ok) {
        *error = read.error.isEmpty() ? QStringLiteral("the file could not be read") : read.error;
        return false;
    }
    *lines = std::move(read.lines);
    return true;
}

} // namespace

QByteArray savedMessagesWithRecord(const QStringList &lines, const QString &record)
{
    QString kept;
    for (const QString &line : lines) {
        if (isSkippedListLine(line))
            continue;
        kept += line + lineEnd;
    }
    kept += record;
    // Blank lines never survive a save, whatever the record held.
    const QString doubleLineEnd = lineEnd + lineEnd;
    while (kept.contains(doubleLineEnd))
        kept.replace(doubleLineEnd, lineEnd);
    kept += lineEnd;
    return kept.toUtf8();
}

QByteArray savedMessagesWithout(const QStringList &lines, const QString &entry)
{
    QString kept;
    for (const QString &line : lines) {
        if (line != entry)
            kept += line + lineEnd;
    }
    kept += lineEnd;
    return kept.toUtf8();
}

QString savedMessagesPath()
{
    return dataFilePath(QString::fromLatin1(DataFiles::messages));
}

QString saveMessage(const QString &bodyCrLf, const QString &subject)
{
    const QString path = savedMessagesPath();
    QStringList lines;
    QString error;
    if (!readExistingLines(path, &lines, &error))
        return error;
    return writeFileAtomically(path, savedMessagesWithRecord(lines, encodeMessageRecord(bodyCrLf, subject)));
}

QString deleteSavedMessage(const QString &entry)
{
    const QString path = savedMessagesPath();
    QStringList lines;
    QString error;
    if (!readExistingLines(path, &lines, &error))
        return error;
    return writeFileAtomically(path, savedMessagesWithout(lines, entry));
}

SavedMessageList readSavedMessages()
{
    SavedMessageList list;
    const QString path = savedMessagesPath();
    if (!fileExists(path))
        return list;
    list.exists = true;
    TextFileLines read = readTextFileLines(path);
    if (!read.ok) {
        list.error = read.error.isEmpty() ? QStringLiteral("the file could not be read") : read.error;
        return list;
    }
    list.entries = std::move(read.lines);
    return list;
}
