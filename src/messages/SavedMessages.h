#pragma once

#include "app/FileIo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The saved-messages file, messages.txt in the data folder: one record per
// line (see MessageRecord.h), oldest first. A save adds its line at the end of a
// file as saves leave it; any other change rewrites the file whole.

// The file's new contents after saving a record: every line that is not
// empty or a single space, then the record, one CR LF after each.
QByteArray savedMessagesWithRecord(const QStringList &lines, const QString &record);

// The file's new contents after deleting an entry: every line that differs
// from the entry, each followed by CR LF, then one more CR LF (so the file,
// and the list read from it, ends with an empty line).
QByteArray savedMessagesWithout(const QStringList &lines, const QString &entry);

// Whether adding the record and a CR LF at the end of the file's bytes gives
// exactly what savedMessagesWithRecord would write: the file ends with CR LF
// (or is empty), has no line a save drops, no lone CR or LF, no byte-order
// mark and no invalid UTF-8, and the record is one line.
bool savedMessagesAppendAsIs(QByteArrayView file, const QString &record);

// The path of messages.txt.
QString savedMessagesPath();

// Appends the composer's message (body with CR LF line breaks, subject) to
// messages.txt with the time it was saved, creating the file when it is
// missing. When it fails the file is as it was.
FileResult saveMessage(const QString &bodyCrLf, const QString &subject,
                       const QDateTime &savedAt = QDateTime::currentDateTimeUtc());

// Removes every line equal to the entry. A missing file is rewritten as an
// empty list. When it fails the file is as it was.
FileResult deleteSavedMessage(const QString &entry);

// The list the load dialog shows: every line in order, empty ones included,
// so the empty line of a fresh file is one empty entry and a zero-byte file
// none. Missing (and ok, with no entries) when there is no messages.txt; not
// ok when it exists but could not be read.
DataFileRead<QStringList> readSavedMessages();
