#pragma once

#include <QString>

// One line of messages.txt: the body with its line breaks written as "[br]",
// a "|", then the subject. Nothing else is escaped, so a "|" in the body or
// the subject is written as it is and splits the record when it is read.

// The body's line breaks (CR LF, and a lone CR or LF as well, which would
// otherwise split the record over two lines) become "[br]"; the subject is
// written unchanged.
QString encodeMessageRecord(const QString &bodyCrLf, const QString &subject);

struct DecodedMessageRecord {
    // False for an empty line: it has no piece at all, not even an empty body.
    bool hasBody = false;
    // The first piece, every "[br]" in any letter case turned into CR LF.
    QString bodyCrLf;
    // Set when the line has a second piece; further pieces are ignored.
    bool hasSubject = false;
    QString subject;
};

DecodedMessageRecord decodeMessageRecord(const QString &line);

// "[br]" in any letter case becomes CR LF.
QString restoreLineBreaks(const QString &encodedBody);
