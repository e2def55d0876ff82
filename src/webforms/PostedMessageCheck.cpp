/*
 * Looks for the start of an inserted message in the pages of the next downloads and runs a
 * callback at the first match. arm or rearm starts a round, downloadCompleted queues a check with
 * its own copy of the snippet, and pageRead or bodyRead delivers the page for that check's id.
 * Both go through judge, which records the answer, and judgeReadChecks, which acts on answers in
 * download order however late they come.
 */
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
    // indexOf gives -1 for a mark that is absent and 0 for one at the start; neither shortens the
    // text. In "<b>Hi</b>" followed by CR LF, the first "<" is at 0 and the later one is not
    // looked for, so the CR LF at 9 ends the snippet.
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

bool bodyShowsSnippet(QStringView outerHtml, QStringView innerHtml, const QString &snippet)
{
    if (pageShowsSnippet(outerHtml, snippet))
        return true;
    // Compares addresses, not text: an inner part lying within the outer one's memory has already
    // been searched.
    const bool innerInOuter = innerHtml.isEmpty()
        || (innerHtml.data() >= outerHtml.data()
            && innerHtml.data() + innerHtml.size() <= outerHtml.data() + outerHtml.size());
    if (!innerInOuter && pageShowsSnippet(innerHtml, snippet))
        return true;
    // A match that is in neither part runs across the CR LF between them, so
    // it lies within the longest pattern's length, less one, on either side.
    const qsizetype reach = qMax(snippet.size(), asSerializedText(snippet).size()) - 1;
    // An empty snippet gives a reach of -1, which must not get to sliced() and first() below.
    if (reach < 0)
        return false;
    qsizetype tailStart = qMax<qsizetype>(0, outerHtml.size() - reach);
    // A low surrogate keeps its high one, so that letter case is compared on
    // the whole character as in the joined page.
    if (tailStart > 0 && tailStart < outerHtml.size() && outerHtml.at(tailStart).isLowSurrogate())
        --tailStart;
    const QString seam = outerHtml.sliced(tailStart) + QLatin1StringView("\r\n")
        + innerHtml.first(qMin(reach, innerHtml.size()));
    return pageShowsSnippet(seam, snippet);
}

PostedMessageCheck::PostedMessageCheck(std::function<void()> watchThisPost)
    : m_watchThisPost(std::move(watchThisPost))
{
}

void PostedMessageCheck::arm(const QString &insertedText)
{
    // Checks already in flight keep the snippet they were queued with; the new text counts for
    // later downloads.
    m_pendingPostText = insertedText;
    rearm();
}

void PostedMessageCheck::rearm()
{
    m_pendingPostChecks = armedChecks;
    // A new number keeps a late match from an earlier round from ending this one.
    ++m_arming;
}

quint64 PostedMessageCheck::downloadCompleted()
{
    quint64 id = 0;
    if (m_pendingPostChecks >= 1 && m_pendingPostChecks <= armedChecks) {
        // Counting starts at 1, which leaves 0 free to mean "not examined".
        id = ++m_lastId;
        m_inFlight.append({id, m_arming, postedMessageSnippet(m_pendingPostText)});
    }
    if (m_pendingPostChecks > 0)
        --m_pendingPostChecks;
    return id;
}

void PostedMessageCheck::pageRead(quint64 check, bool ok, QStringView page)
{
    // judge calls the function before it returns, so the page's text need only live for this call.
    judge(check, [ok, page](const QString &snippet) { return ok && pageShowsSnippet(page, snippet); });
}

void PostedMessageCheck::bodyRead(quint64 check, QStringView outerHtml, QStringView innerHtml)
{
    judge(check, [outerHtml, innerHtml](const QString &snippet) {
        return bodyShowsSnippet(outerHtml, innerHtml, snippet);
    });
}

void PostedMessageCheck::judge(quint64 check, const std::function<bool(const QString &)> &shows)
{
    for (InFlight &waiting : m_inFlight) {
        if (waiting.id == check && !waiting.read) {
            waiting.read = true;
            waiting.shows = shows(waiting.snippet);
            judgeReadChecks();
            // judgeReadChecks removes entries from the list being walked, so the loop must not go
            // on.
            return;
        }
    }
}

void PostedMessageCheck::judgeReadChecks()
{
    // Stops at the first unread check. With 1, 2 and 3 in flight and a match in 2 read first,
    // nothing happens until 1 is read; if 1 shows nothing, 2 then runs the callback and 3 is
    // dropped.
    while (!m_inFlight.isEmpty() && m_inFlight.constFirst().read) {
        const InFlight judged = m_inFlight.takeFirst();
        if (!judged.shows)
            continue;
        // The downloads after this one, up to the next arming, would not have
        // been examined: the match ended their checks.
        m_inFlight.removeIf([&judged](const InFlight &later) { return later.arming == judged.arming; });
        if (judged.arming == m_arming)
            m_pendingPostChecks = 0;
        // Called once the list and counter are settled, so the callback may itself arm the next
        // round.
        if (m_watchThisPost)
            m_watchThisPost();
    }
}
