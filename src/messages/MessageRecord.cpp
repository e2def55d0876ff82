/*
 * Converts a message to and from its one-line form in the saved-messages file.
 */
#include "messages/MessageRecord.h"

#include "formatting/Composer.h"

#include <QStringList>

namespace {
const QLatin1String lineBreakMark("[br]");
const QLatin1Char pieceSeparator('|');
} // namespace

QString encodeMessageRecord(const QString &bodyCrLf, const QString &subject)
{
    // Every line break is made CR LF first, so a single replacement catches them all: a body of
    // "a", LF, "b" with the subject "Hi" becomes "a[br]b|Hi".
    return crLfLineBreaks(bodyCrLf).replace(QLatin1String("\r\n"), lineBreakMark) + pieceSeparator + subject;
}

QString restoreLineBreaks(const QString &encodedBody)
{
    QString body = encodedBody;
    body.replace(lineBreakMark, QLatin1String("\r\n"), Qt::CaseInsensitive);
    return body;
}

DecodedMessageRecord decodeMessageRecord(const QString &line)
{
    DecodedMessageRecord record;
    if (line.isEmpty())
        return record;
    // A split yields at least one piece, so at(0) is valid; "a|b|c" gives body "a" and subject
    // "b".
    const QStringList pieces = line.split(pieceSeparator);
    record.hasBody = true;
    record.bodyCrLf = restoreLineBreaks(pieces.at(0));
    if (pieces.size() > 1) {
        record.hasSubject = true;
        record.subject = pieces.at(1);
    }
    return record;
}
