#include "webforms/EditorHtml.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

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

// Writes the links of a stretch the conversion wrote as a link; any other
// character of it as text.
void writeConvertedLink(QString &out, LineWriter &writer, QStringView link, bool lineEndsAfter)
{
    qsizetype pos = 0;
    auto anchors = linkPattern().globalMatch(link);
    while (anchors.hasNext()) {
        const QRegularExpressionMatch anchor = anchors.next();
        QStringView href = anchor.capturedView(1);
        if (href.isNull())
            href = anchor.capturedView(2);
        if (href.isNull())
            href = anchor.capturedView(3);
        href = href.trimmed();
        if (!isWebOrMailTarget(href))
            continue; // written as text with the rest
        writer.text(link.mid(pos, anchor.capturedStart() - pos), false);
        // The browser ignores spaces around an address; an editor might
        // keep them and break the link.
        out += QStringLiteral("<a href=\"") + href.toString().toHtmlEscaped() + QStringLiteral("\">");
        writer.text(anchor.capturedView(4), lineEndsAfter && anchor.capturedEnd() == link.size());
        out += QStringLiteral("</a>");
        pos = anchor.capturedEnd();
    }
    writer.text(link.mid(pos), lineEndsAfter);
}

// One line, text[lineStart, lineEnd); links: the conversion's links, in
// order, *nextLink the first that does not end before this line.
void writeLine(QString &out, QStringView text, qsizetype lineStart, qsizetype lineEnd,
               const QList<LinkSpan> &links, qsizetype *nextLink)
{
    LineWriter writer(out);
    qsizetype pos = lineStart;
    qsizetype k = *nextLink;
    for (; k < links.size() && links.at(k).start < lineEnd; ++k) {
        const qsizetype from = std::max(links.at(k).start, pos);
        const qsizetype to = std::min(links.at(k).start + links.at(k).length, lineEnd);
        if (to <= from)
            continue;
        writer.text(text.sliced(pos, from - pos), false);
        writeConvertedLink(out, writer, text.sliced(from, to - from), to == lineEnd);
        pos = to;
        if (links.at(k).start + links.at(k).length > lineEnd)
            break; // goes on on the next line
    }
    *nextLink = k;
    writer.text(text.sliced(pos, lineEnd - pos), true);
}

} // namespace

QString messageAsEditorHtml(QStringView convertedText, const QList<LinkSpan> &links)
{
    // Lines end at CR LF, at a lone CR and at a lone LF.
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < convertedText.size(); ++i) {
        const QChar c = convertedText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append({lineStart, i});
        if (c == u'\r' && i + 1 < convertedText.size() && convertedText[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    lines.append({lineStart, convertedText.size()});
    while (!lines.isEmpty() && lines.constLast().first == lines.constLast().second)
        lines.removeLast();
    if (lines.isEmpty())
        return {};

    QString html = QStringLiteral("<p>");
    qsizetype nextLink = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<br>");
        writeLine(html, convertedText, lines.at(i).first, lines.at(i).second, links, &nextLink);
    }
    html += QStringLiteral("</p>");
    return html;
}
