#include "webforms/PostedMessageCheck.h"

#include <QRegularExpression>

#include <utility>

namespace {

constexpr int armedChecks = 4;
// The first line holding words gives at most this many.
constexpr int maxWords = 12;
// An address the line consists of gives at most this many (its last word may
// be cut short by a forum that shortens long addresses).
constexpr int maxAddressWords = 4;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
}

// The text case-folded, a surrogate without its partner made a space (it is
// no character; folding would not treat it alike everywhere).
QString foldedText(QStringView text)
{
    QString clean = text.toString();
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean.at(i);
        if (c.isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            clean[i] = u' ';
    }
    return clean.toCaseFolded();
}

// The words of a case-folded text, as views into it.
QList<QStringView> foldedWords(QStringView folded)
{
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool inWord = i < folded.size() && isWordChar(folded.at(i));
        if (inWord && start < 0)
            start = i;
        else if (!inWord && start >= 0) {
            words.append(folded.sliced(start, i - start));
            start = -1;
        }
    }
    return words;
}

QStringList wordsOf(const QString &text)
{
    const QString folded = foldedText(text);
    QStringList words;
    for (const QStringView word : foldedWords(folded))
        words.append(word.toString());
    return words;
}

bool isAddress(const QString &token)
{
    static const QRegularExpression mail(QStringLiteral("^\\S+@[^@\\s]+\\.[^@\\s]+$"));
    return token.contains(QLatin1StringView("://")) || token.startsWith(QLatin1StringView("www."), Qt::CaseInsensitive)
        || mail.match(token).hasMatch();
}

} // namespace

PostedMessageWords PostedMessageWords::fromTypedMessage(const QString &typedMessage)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // BBCode and HTML tags the user typed; the forum renders them or shows
    // them as text.
    static const QRegularExpression tag(QStringLiteral("\\[/?[A-Za-z*][^\\[\\]]{0,200}\\]|</?[A-Za-z!][^<>]{0,200}>"));
    static const QRegularExpression numbering(QStringLiteral("^\\d+[.)]$"));
    QStringList firstAddressWords;
    for (const QString &line : typedMessage.split(lineBreak)) {
        PostedMessageWords result;
        int wordCount = 0;
        auto addGap = [&result](int size) {
            if (size <= 0)
                return;
            if (!result.m_items.isEmpty() && result.m_items.constLast().word.isEmpty())
                result.m_items.last().gap += size;
            else
                result.m_items.append({QString(), size});
        };
        const QStringList tokens = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (qsizetype t = 0; t < tokens.size() && wordCount < maxWords; ++t) {
            const QString &token = tokens.at(t);
            if (isAddress(token)) {
                const QStringList addressWords = wordsOf(token);
                if (firstAddressWords.isEmpty())
                    firstAddressWords = addressWords;
                addGap(int(addressWords.size()) + 2);
                continue;
            }
            // A list's number ("1.") may become the forum's own numbering.
            if (t == 0 && numbering.match(token).hasMatch()) {
                addGap(1);
                continue;
            }
            qsizetype at = 0;
            auto it = tag.globalMatch(token);
            auto addWords = [&](const QString &piece) {
                for (const QString &word : wordsOf(piece)) {
                    if (wordCount == maxWords)
                        return;
                    result.m_items.append({word, 0});
                    ++wordCount;
                }
            };
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                addWords(token.mid(at, match.capturedStart() - at));
                addGap(int(wordsOf(match.captured()).size()));
                at = match.capturedEnd();
            }
            addWords(token.mid(at));
        }
        if (wordCount == 0)
            continue;
        while (result.m_items.constLast().word.isEmpty())
            result.m_items.removeLast();
        while (result.m_items.constFirst().word.isEmpty())
            result.m_items.removeFirst();
        return result;
    }
    // Only addresses: the beginning of the first one.
    PostedMessageWords result;
    if (firstAddressWords.size() > 1)
        firstAddressWords.removeLast();
    for (const QString &word : firstAddressWords.first(qMin<qsizetype>(maxAddressWords, firstAddressWords.size())))
        result.m_items.append({word, 0});
    return result;
}

bool PostedMessageWords::shownIn(QStringView text, Gaps gaps) const
{
    if (m_items.isEmpty())
        return true;
    const QString folded = foldedText(text);
    const QList<QStringView> words = foldedWords(folded);
    // Items from `item` on, matched from word `at` on.
    std::function<bool(qsizetype, qsizetype)> matchFrom = [&](qsizetype item, qsizetype at) -> bool {
        if (item == m_items.size())
            return true;
        const Item &next = m_items.at(item);
        if (next.word.isEmpty()) {
            const qsizetype most = gaps == Gaps::AnyLength ? words.size() - at : next.gap;
            for (qsizetype skip = 0; skip <= most && at + skip <= words.size(); ++skip) {
                if (matchFrom(item + 1, at + skip))
                    return true;
            }
            return false;
        }
        return at < words.size() && words.at(at) == next.word && matchFrom(item + 1, at + 1);
    };
    for (qsizetype start = 0; start < words.size(); ++start) {
        if (matchFrom(0, start))
            return true;
    }
    return false;
}

QString PostedMessageWords::describe() const
{
    QStringList parts;
    for (const Item &item : m_items)
        parts.append(item.word.isEmpty() ? QStringLiteral("…%1").arg(item.gap) : item.word);
    return parts.join(u' ');
}

bool pageShowsPostedMessage(const PostedMessageWords &words, const ShownPage &page)
{
    if (words.isEmpty())
        return true;
    if (!words.shownIn(page.visibleText))
        return false;
    // A form holds the message as it was written into it: converted, so an
    // address may have become a markup of any length.
    for (const QString &held : page.heldTexts) {
        if (words.shownIn(held, PostedMessageWords::Gaps::AnyLength))
            return false;
    }
    return true;
}

namespace {

int portOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1StringView("https") ? 443 : scheme == QLatin1StringView("http") ? 80 : -1);
}

} // namespace

bool sameSite(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

PostedMessageCheck::PostedMessageCheck(std::function<void()> watchThisPost)
    : m_watchThisPost(std::move(watchThisPost))
{
}

void PostedMessageCheck::arm(const QString &insertedText, const QString &typedMessage, const QUrl &insertedInto)
{
    m_pendingPostText = insertedText;
    m_words = PostedMessageWords::fromTypedMessage(typedMessage);
    m_site = insertedInto;
    rearm();
}

void PostedMessageCheck::rearm(const QUrl &site)
{
    if (!site.isEmpty())
        m_site = site;
    m_pendingPostChecks = armedChecks;
    ++m_arming;
}

quint64 PostedMessageCheck::downloadCompleted(const QUrl &shown)
{
    quint64 id = 0;
    // A page of another site is never the forum's thread, whatever it shows.
    const bool onSite = m_site.isEmpty() || sameSite(m_site, shown);
    if (m_pendingPostChecks >= 1 && m_pendingPostChecks <= armedChecks && onSite) {
        id = ++m_lastId;
        m_inFlight.append({id, m_arming, m_words});
    }
    if (m_pendingPostChecks > 0)
        --m_pendingPostChecks;
    return id;
}

void PostedMessageCheck::pageRead(quint64 check, bool ok, const ShownPage &page)
{
    for (InFlight &waiting : m_inFlight) {
        if (waiting.id == check && !waiting.read) {
            waiting.read = true;
            waiting.shows = ok && pageShowsPostedMessage(waiting.words, page);
            judgeReadChecks();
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
