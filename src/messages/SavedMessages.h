#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The saved-messages file, messages.txt in the data folder: one record per
// line (see MessageRecord.h), oldest first, always rewritten whole.

// The file's new contents after saving a record: every line that is not
// empty or a single space, then the record, one CR LF after each.
QByteArray savedMessagesWithRecord(const QStringList &lines, const QString &record);

// The file's new contents after deleting an entry: every line that differs
// from the entry, each followed by CR LF, then one more CR LF (so the file,
// and the list read from it, ends with an empty line).
QByteArray savedMessagesWithout(const QStringList &lines, const QString &entry);

// The path of messages.txt.
QString savedMessagesPath();

// Appends the composer's message (body with CR LF line breaks, subject) to
// messages.txt, creating the file when it is missing. Returns an empty
// string on success, otherwise why the message was not saved; the file is
// then as it was.
QString saveMessage(const QString &bodyCrLf, const QString &subject);

// Removes every line equal to the entry. A missing file is rewritten as an
// empty list. Returns an empty string on success, otherwise the reason; the
// file is then as it was.
QString deleteSavedMessage(const QString &entry);

struct SavedMessageList {
    bool exists = false;  // false: there is no messages.txt
    QString error;        // set when it exists but could not be read
    QStringList entries;  // every line in order, empty ones included
};

// The list the load dialog shows: one entry per line of the file, so the
// empty line of a fresh file is one empty entry and a zero-byte file none.
SavedMessageList readSavedMessages();
