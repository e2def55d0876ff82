#include "messages/MessageRecord.h"

#include "formatting/Composer.h"

#include <QStringList>

namespace {
const QLatin1String lineBreakMark("[br]");
const QLatin1Char pieceSeparator('|');
const QChar markedForm(0x0001);

// The texts of the marked form: '%', '|' and, for the subject, CR and LF
// written as %XX; in the body the '[' of a typed "[br]" too, so that only
// the line breaks turn into "[br]".
QString escapedText(const QString &text, bool body)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (ch == pieceSeparator)
            out += QLatin1String("%7C");
        else if (!body && ch == QLatin1Char('\r'))
            out += QLatin1String("%0D");
        else if (!body && ch == QLatin1Char('\n'))
            out += QLatin1String("%0A");
        else if (body && ch == QLatin1Char('[')
                 && QStringView(text).mid(i, lineBreakMark.size()).compare(lineBreakMark, Qt::CaseInsensitive) == 0)
            out += QLatin1String("%5B");
        else
            out += ch;
    }
    return out;
}

// The reverse, in one pass: only the escapes the writer makes are read, any
// other '%' stays as it is (a hand-edited line loses nothing).
QString unescapedText(const QString &text, bool body)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('%') && i + 2 < text.size()) {
            const QStringView code = QStringView(text).mid(i + 1, 2);
            QChar decoded;
            if (code == QLatin1String("25"))
                decoded = QLatin1Char('%');
            else if (code.compare(QLatin1String("7C"), Qt::CaseInsensitive) == 0)
                decoded = pieceSeparator;
            else if (body && code.compare(QLatin1String("5B"), Qt::CaseInsensitive) == 0)
                decoded = QLatin1Char('[');
            else if (!body && code.compare(QLatin1String("0D"), Qt::CaseInsensitive) == 0)
                decoded = QLatin1Char('\r');
            else if (!body && code.compare(QLatin1String("0A"), Qt::CaseInsensitive) == 0)
                decoded = QLatin1Char('\n');
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

} // namespace

QString encodeMessageRecord(const QString &bodyCrLf, const QString &subject, const QDateTime &savedAt)
{
    QString line = markedForm;
    line += escapedText(crLfLineBreaks(bodyCrLf), true).replace(QLatin1String("\r\n"), lineBreakMark);
    line += pieceSeparator;
    line += escapedText(subject, false);
    line += pieceSeparator;
    if (savedAt.isValid())
        line += savedAt.toUTC().toString(Qt::ISODate);
    return line;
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
    const bool marked = line.startsWith(markedForm);
    const QStringList pieces = (marked ? line.mid(1) : line).split(pieceSeparator);
    record.hasBody = true;
    record.bodyCrLf = restoreLineBreaks(pieces.at(0));
    if (marked)
        record.bodyCrLf = unescapedText(record.bodyCrLf, true);
    if (pieces.size() > 1) {
        record.hasSubject = true;
        record.subject = marked ? unescapedText(pieces.at(1), false) : pieces.at(1);
    }
    if (marked && pieces.size() > 2) {
        record.savedAt = QDateTime::fromString(pieces.at(2), Qt::ISODate);
    }
    return record;
}

QString messageRecordTitle(const DecodedMessageRecord &record)
{
    if (!record.hasBody)
        return {};
    QString title = record.subject.simplified();
    if (title.isEmpty()) {
        const QStringList lines = record.bodyCrLf.split(QLatin1String("\r\n"));
        for (const QString &bodyLine : lines) {
            title = bodyLine.simplified();
            if (!title.isEmpty())
                break;
        }
    }
    if (title.isEmpty())
        title = QStringLiteral("(empty message)");
    if (record.savedAt.isValid())
        title += QStringLiteral("  (") + record.savedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            + QLatin1Char(')');
    return title;
}
