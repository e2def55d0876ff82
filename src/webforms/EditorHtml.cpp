#include "webforms/EditorHtml.h"

#include "formatting/Composer.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A link as the templates write one: any attributes around the address.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"RE(<a\s[^>]*?\bhref\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']*))[^>]*>(.*?)</a\s*>)RE"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The links the templates write: web and mail. Any other target (a script, a
// data: or file: address) would run or open something when the reader
// clicks it, so it stays text.
bool isWebOrMailTarget(QStringView href)
{
    return href.startsWith(u"http://", Qt::CaseInsensitive) || href.startsWith(u"https://", Qt::CaseInsensitive)
        || href.startsWith(u"mailto:", Qt::CaseInsensitive);
}

// Writes one line of text, escaped; a space at either end of the line or
// after another space would be dropped by HTML, so it is written as a
// no-break space.
class LineWriter
{
public:
    explicit LineWriter(QString &out)
        : m_out(out)
    {
    }

    void text(QStringView text, bool lineEndsHere)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u' ') {
                const bool atEnd = lineEndsHere && i + 1 == text.size();
                m_out += (m_atLineStart || m_afterSpace || atEnd) ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
                m_afterSpace = true;
                m_atLineStart = false;
                continue;
            }
            m_afterSpace = false;
            m_atLineStart = false;
            if (c == u'&')
                m_out += QStringLiteral("&amp;");
            else if (c == u'<')
                m_out += QStringLiteral("&lt;");
            else if (c == u'>')
                m_out += QStringLiteral("&gt;");
            else if (c == u'"')
                m_out += QStringLiteral("&quot;");
            else
                m_out += c;
        }
    }

private:
    QString &m_out;
    bool m_atLineStart = true;
    bool m_afterSpace = false;
};

void writeLine(QString &out, QStringView line)
{
    LineWriter writer(out);
    qsizetype pos = 0;
    auto links = linkPattern().globalMatch(line);
    while (links.hasNext()) {
        const QRegularExpressionMatch link = links.next();
        QStringView href = link.capturedView(1);
        if (href.isNull())
            href = link.capturedView(2);
        if (href.isNull())
            href = link.capturedView(3);
        href = href.trimmed();
        if (!isWebOrMailTarget(href))
            continue; // written as text with the rest
        writer.text(line.mid(pos, link.capturedStart() - pos), false);
        // The browser ignores spaces around an address; an editor might
        // keep them and break the link.
        out += QStringLiteral("<a href=\"") + href.toString().toHtmlEscaped() + QStringLiteral("\">");
        const QStringView linkText = link.capturedView(4);
        writer.text(linkText, link.capturedEnd() == line.size());
        out += QStringLiteral("</a>");
        pos = link.capturedEnd();
    }
    writer.text(line.mid(pos), true);
}

} // namespace

QString messageAsEditorHtml(QStringView convertedText)
{
    // Lines end at CR LF, at a lone CR and at a lone LF.
    const QString text = editorLineBreaks(convertedText);
    QList<QStringView> lines = QStringView(text).split(u'\n');
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return {};

    QString html = QStringLiteral("<p>");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<br>");
        writeLine(html, lines.at(i));
    }
    html += QStringLiteral("</p>");
    return html;
}
