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
    if (!read.ok && !read.missing() && read.failure.reason.isEmpty())
        read.failure.reason = QStringLiteral("the file could not be read");
    return read;
}

// As readLines, where a missing file is an empty list.
DataFileRead<QStringList> readExistingLines(const QString &path)
{
    DataFileRead<QStringList> read = readLines(path);
    if (read.missing()) {
        read.ok = true;
        read.contents.clear();
    }
    return read;
}

// A save or a delete that could not read the file says why without the
// file's name (the message says which file); a write names it.
FileResult readFailure(const FileResult &read)
{
    return FileResult::failed({{}, read.failure.reason, read.failure.kind});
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

bool savedMessagesAppendAsIs(QByteArrayView file, const QString &record)
{
    if (record.isEmpty() || record.contains(QLatin1Char('\r')) || record.contains(QLatin1Char('\n')))
        return false;
    if (file.isEmpty())
        return true;
    if (!file.endsWith("\r\n") || file.startsWith("\r\n") || file.startsWith(" \r\n")
        || file.startsWith("\xef\xbb\xbf"))
        return false;
    // Only CR LF ends a line, and no line is one a save drops.
    const qsizetype size = file.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = file[i];
        if (c == '\r' && (i + 1 >= size || file[i + 1] != '\n'))
            return false;
        if (c != '\n')
            continue;
        if (i == 0 || file[i - 1] != '\r')
            return false;
        if (i + 1 < size && file[i + 1] == '\r')
            return false;
        if (i + 2 < size && file[i + 1] == ' ' && file[i + 2] == '\r')
            return false;
    }
    // Text the reader would refuse or change is never appended to.
    return QUtf8StringView(file).isValidUtf8();
}

FileResult saveMessage(const QString &bodyCrLf, const QString &subject, const QDateTime &savedAt)
{
    const QString path = savedMessagesPath();
    const QString record = encodeMessageRecord(bodyCrLf, subject, savedAt);
    // Read once, as bytes: they decide whether the record can be added at
    // the end, and give the lines otherwise.
    const TextFileLimits limits;
    const DataFileRead<QByteArray> file = readRegularFile(path, limits.maxBytes);
    if (!file.ok && !file.missing()) {
        if (file.failure.reason.isEmpty())
            return FileResult::failed({{}, QStringLiteral("the file could not be read"), FileFailureKind::System});
        return readFailure(file);
    }
    DataFileRead<QStringList> read;
    if (file.ok)
        read = textFileLines(file.contents, limits);
    if (!read.ok)
        return readFailure(read);

    // Mostly the file is as the last save left it: the record is then added
    // at its end, and a save takes the time of one message, not of all.
    const bool append = file.ok && savedMessagesAppendAsIs(file.contents, record);
    const QByteArray added = record.toUtf8() + crlf;
    const QByteArray saved = append ? file.contents + added : savedMessagesWithRecord(read.contents, record);
    // A file the next Load would refuse is never written.
    const QString problem = textLimitProblem(saved);
    if (!problem.isEmpty())
        return FileResult::failed({{},
                                   QStringLiteral("with it the file of saved messages would be too large (%1); it is "
                                                  "left as it is")
                                       .arg(problem),
                                   FileFailureKind::Contents});
    return append ? appendToFile(path, added) : writeFileAtomically(path, saved);
}

FileResult deleteSavedMessage(const QString &entry)
{
    const QString path = savedMessagesPath();
    const DataFileRead<QStringList> read = readExistingLines(path);
    if (!read.ok)
        return readFailure(read);
    return writeFileAtomically(path, savedMessagesWithout(read.contents, entry));
}

DataFileRead<QStringList> readSavedMessages()
{
    const QString path = savedMessagesPath();
    if (!fileExists(path)) {
        DataFileRead<QStringList> none;
        none.failure = {QString::fromLatin1(DataFiles::messages), {}, FileFailureKind::Missing};
        return none;
    }
    return readLines(path);
}
