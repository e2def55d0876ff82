#include "webforms/PostedMessageCheck.h"

#include <utility>

namespace {

constexpr int armedChecks = 4;

// How the browser writes a text node out: "&", "<", ">" and the no-break
// space escaped, nothing else.
QString asSerializedText(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1StringView("&amp;");
            break;
        case u'<':
            escaped += QLatin1StringView("&lt;");
            break;
        case u'>':
            escaped += QLatin1StringView("&gt;");
            break;
        case 0x00A0:
            escaped += QLatin1StringView("&nbsp;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

QString postedMessageSnippet(const QString &pendingPostText)
{
    qsizetype end = pendingPostText.size();
    auto consider = [&end](qsizetype first) {
        if (first > 0 && first < end)
            end = first;
    };
    consider(pendingPostText.indexOf(QLatin1StringView("\r\n")));
    consider(pendingPostText.indexOf(u'\r'));
    consider(pendingPostText.indexOf(u'\n'));
    consider(pendingPostText.indexOf(u'<'));
    return pendingPostText.left(end);
}

QString postedMessagePage(const QString &outerHtml, const QString &innerHtml)
{
    return outerHtml + QLatin1StringView("\r\n") + innerHtml;
}

bool pageShowsSnippet(QStringView page, const QString &snippet)
{
    if (page.contains(snippet, Qt::CaseInsensitive))
        return true;
    const QString serialized = asSerializedText(snippet);
    return serialized != snippet && page.contains(serialized, Qt::CaseInsensitive);
}

PostedMessageCheck::PostedMessageCheck(std::function<void()> watchThisPost)
    : m_watchThisPost(std::move(watchThisPost))
{
}

void PostedMessageCheck::arm(const QString &insertedText)
{
    m_pendingPostText = insertedText;
    rearm();
}

void PostedMessageCheck::rearm()
{
    m_pendingPostChecks = armedChecks;
    ++m_arming;
}

quint64 PostedMessageCheck::downloadCompleted()
{
    quint64 id = 0;
    if (m_pendingPostChecks >= 1 && m_pendingPostChecks <= armedChecks) {
        id = ++m_lastId;
        m_inFlight.append({id, m_arming, postedMessageSnippet(m_pendingPostText)});
    }
    if (m_pendingPostChecks > 0)
        --m_pendingPostChecks;
    return id;
}

void PostedMessageCheck::pageRead(quint64 check, bool ok, QStringView page)
{
    for (InFlight &waiting : m_inFlight) {
        if (waiting.id == check && !waiting.read) {
            waiting.read = true;
            waiting.shows = ok && pageShowsSnippet(page, waiting.snippet);
            judgeReadChecks();
            return;
        }
    }
}

void PostedMessageCheck::judgeReadChecks()
{
    while (!m_inFlight.isEmpty() && m_inFlight.constFirst().read) {
        const InFlight judged = m_inFlight.takeFirst();
        if (!judged.shows)
            continue;
        // The downloads after this one, up to the next arming, would not have
        // been examined: the match ended their checks.
        m_inFlight.removeIf([&judged](const InFlight &later) { return later.arming == judged.arming; });
        if (judged.arming == m_arming)
            m_pendingPostChecks = 0;
        if (m_watchThisPost)
            m_watchThisPost();
    }
}
