#pragma once

#include <QDateTime>
#include <QString>

// One line of messages.txt. Two forms are read:
//
// - The plain form every older file holds: the body with its line breaks
//   written as "[br]", a "|", then the subject, nothing else escaped. A "|"
//   in the body or the subject splits the record when it is read, and a
//   typed "[br]" comes back as a line break: such files are read exactly as
//   they always were.
// - The marked form written now: the line starts with the control character
//   U+0001 (which no text box of the program can produce, so no plain record
//   starts with it), then body "|" subject "|" time saved. In the body the
//   line breaks are "[br]" as before; in both texts "%" is written "%25",
//   "|" "%7C", and the "[" of a typed "[br]" (any letter case) "%5B"; in the
//   subject CR and LF are "%0D" and "%0A". The time is UTC, ISO 8601
//   ("2027-01-04T06:40:00Z"), empty when unknown. Every text comes back
//   exactly as it was saved.

// The marked form of a message (body with CR LF line breaks; a lone CR or LF
// counts as one too). savedAt is left out when it is not valid.
QString encodeMessageRecord(const QString &bodyCrLf, const QString &subject, const QDateTime &savedAt = {});

struct DecodedMessageRecord {
    // False for an empty line: it has no piece at all, not even an empty body.
    bool hasBody = false;
    // The first piece, every "[br]" in any letter case turned into CR LF.
    QString bodyCrLf;
    // Set when the line has a second piece; further pieces are ignored (in
    // the marked form the third is the time saved).
    bool hasSubject = false;
    QString subject;
    // When the message was saved (UTC); not valid when not known.
    QDateTime savedAt;
};

DecodedMessageRecord decodeMessageRecord(const QString &line);

// "[br]" in any letter case becomes CR LF.
QString restoreLineBreaks(const QString &encodedBody);

// What the load dialog lists for a line: the subject, or the body's first
// non-blank line when the subject is blank, or "(empty message)", followed
// by the local date and time saved when known ("Hi  (2027-01-04 07:40)").
// An empty line lists as an empty entry.
QString messageRecordTitle(const DecodedMessageRecord &record);
