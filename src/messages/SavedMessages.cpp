#include "messages/SavedMessages.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "messages/MessageRecord.h"

namespace {

const QLatin1String lineEnd("\r\n");

// Reads the lines of the file; a file that is there and cannot be read is an
// error, so it is never overwritten with less than it holds.
DataFileRead<QStringList> readLines(const QString &path)
{
    DataFileRead<QStringList> read = readTextFileLines(path);
    if (!read.ok && !read.missing && read.error.isEmpty())
        read.error = QStringLiteral("the file could not be read");
    return read;
}

// As readLines, where a missing file is an empty list.
DataFileRead<QStringList> readExistingLines(const QString &path)
{
    DataFileRead<QStringList> read = readLines(path);
    if (read.missing) {
        read = {};
        read.missing = true;
    }
    return read;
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

FileResult saveMessage(const QString &bodyCrLf, const QString &subject, const QDateTime &savedAt)
{
    const QString path = savedMessagesPath();
    const DataFileRead<QStringList> read = readExistingLines(path);
    if (!read.ok)
        return read;
    const QByteArray saved = savedMessagesWithRecord(read.contents, encodeMessageRecord(bodyCrLf, subject, savedAt));
    // A file the next Load would refuse is never written.
    const QString problem = textLimitProblem(saved);
    if (!problem.isEmpty())
        return FileResult::failed(QStringLiteral("with it the file of saved messages would be too large (%1); it is "
                                                 "left as it is")
                                      .arg(problem));
    return writeFileAtomically(path, saved);
}

FileResult deleteSavedMessage(const QString &entry)
{
    const QString path = savedMessagesPath();
    const DataFileRead<QStringList> read = readExistingLines(path);
    if (!read.ok)
        return read;
    return writeFileAtomically(path, savedMessagesWithout(read.contents, entry));
}

DataFileRead<QStringList> readSavedMessages()
{
    const QString path = savedMessagesPath();
    if (!fileExists(path)) {
        DataFileRead<QStringList> none;
        none.missing = true;
        return none;
    }
    return readLines(path);
}
