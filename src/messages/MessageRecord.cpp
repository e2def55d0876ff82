#include "messages/MessageRecord.h"

#include <QStringList>

namespace {
const QLatin1String lineBreakMark("[br]");
const QLatin1Char pieceSeparator('|');
} // namespace

QString encodeMessageRecord(const QString &bodyCrLf, const QString &subject)
{
    QString body;
    body.reserve(bodyCrLf.size());
    const qsizetype size = bodyCrLf.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = bodyCrLf[i];
        if (ch == QLatin1Char('\r')) {
            if (i + 1 < size && bodyCrLf[i + 1] == QLatin1Char('\n'))
                ++i;
            body += lineBreakMark;
        } else if (ch == QLatin1Char('\n')) {
            body += lineBreakMark;
        } else {
            body += ch;
        }
    }
    return body + pieceSeparator + subject;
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
    const QStringList pieces = line.split(pieceSeparator);
    record.hasBody = true;
    record.bodyCrLf = restoreLineBreaks(pieces.at(0));
    if (pieces.size() > 1) {
        record.hasSubject = true;
        record.subject = pieces.at(1);
    }
    return record;
}
