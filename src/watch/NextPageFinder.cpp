#include "watch/NextPageFinder.h"

#include "watch/ProbeRequest.h"

#include <QList>
#include <QUrl>

#include <cstring>

namespace {

constexpr qsizetype maxAnchorTextBytes = 64;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// What may follow "<" for it to open a tag, an end tag or a comment.
bool isTagStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

QByteArray lowered(QByteArrayView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = lower(text[i]);
    return out;
}

struct Attribute {
    QByteArray name; // lower case
    QByteArrayView value;
};

// The name and attributes of a tag's text (between "<" and ">").
QByteArray parseTag(QByteArrayView tag, QList<Attribute> &attributes)
{
    qsizetype i = 0;
    const qsizetype n = tag.size();
    while (i < n && !isSpace(tag[i]) && tag[i] != '>' && !(tag[i] == '/' && i > 0))
        ++i;
    const QByteArray name = lowered(tag.first(i));
    while (i < n) {
        while (i < n && (isSpace(tag[i]) || tag[i] == '/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        if (i == nameStart) {
            ++i;
            continue;
        }
        Attribute attribute{lowered(tag.sliced(nameStart, i - nameStart)), {}};
        while (i < n && isSpace(tag[i]))
            ++i;
        if (i < n && tag[i] == '=') {
            ++i;
            while (i < n && isSpace(tag[i]))
                ++i;
            if (i < n && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const qsizetype valueStart = i;
                while (i < n && tag[i] != quote)
                    ++i;
                attribute.value = tag.sliced(valueStart, i - valueStart);
                if (i < n)
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isSpace(tag[i]))
                    ++i;
                attribute.value = tag.sliced(valueStart, i - valueStart);
            }
        }
        attributes.append(attribute);
    }
    return name;
}

// The first value of the attribute; null when the tag has none.
const Attribute *findAttribute(const QList<Attribute> &attributes, QByteArrayView name)
{
    for (const Attribute &attribute : attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

bool hasToken(const Attribute *attribute, const QList<QByteArrayView> &tokens)
{
    if (!attribute)
        return false;
    const QByteArray value = lowered(attribute->value);
    for (const QByteArray &word : value.simplified().split(' ')) {
        for (const QByteArrayView token : tokens) {
            if (word == token)
                return true;
        }
    }
    return false;
}

QString hrefOf(const QList<Attribute> &attributes)
{
    const Attribute *href = findAttribute(attributes, "href");
    return href ? decodeHtmlText(href->value).trimmed() : QString();
}

void appendUtf8(QString &out, QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        out += QString::fromUtf8(bytes);
}

} // namespace

QString decodeHtmlText(QByteArrayView text)
{
    static const struct {
        const char *name;
        char32_t codePoint;
    } named[] = {{"amp", U'&'},     {"lt", U'<'},        {"gt", U'>'},        {"quot", U'"'},
                 {"apos", U'\''},   {"nbsp", U'\u00a0'}, {"raquo", U'\u00bb'}, {"rsaquo", U'\u203a'}};
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        const qsizetype semicolon = text.indexOf(';', i + 1);
        if (semicolon < 0)
            break;
        const QByteArrayView name = text.sliced(i + 1, semicolon - i - 1);
        if (name.isEmpty() || name.size() > 10)
            continue;
        char32_t codePoint = 0;
        if (name.front() == '#') {
            bool ok = false;
            const bool hex = name.size() > 1 && lower(name[1]) == 'x';
            const uint value = name.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
            if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                continue;
            codePoint = char32_t(value);
        } else {
            for (const auto &entity : named) {
                if (name == QByteArrayView(entity.name))
                    codePoint = entity.codePoint;
            }
            if (codePoint == 0)
                continue;
        }
        appendUtf8(out, text.sliced(copied, i - copied));
        out += QString::fromUcs4(&codePoint, 1);
        copied = semicolon + 1;
        i = semicolon;
    }
    appendUtf8(out, text.sliced(copied));
    return out;
}

QString followingPageAddress(const QString &pageAddress, const QString &base, const QString &href)
{
    if (href.isEmpty())
        return {};
    const QString address = pageAddress.left(pageAddress.indexOf(QLatin1Char('#')));
    const ProbeAddress target = splitProbeAddress(address);
    // The address text up to its path: the next page is written with it, so
    // that the probe goes to the same place and sends the same cookies.
    qsizetype schemeLength = 0;
    if (target.tls)
        schemeLength = 8;
    else if (address.startsWith(QLatin1String("http://")))
        schemeLength = 7;
    const qsizetype slash = address.indexOf(QLatin1Char('/'), schemeLength);
    const QString prefix = slash < 0 ? address : address.left(slash);

    QString authority = target.host;
    if (target.tls) {
        if (authority.contains(QLatin1Char(':')))
            authority = QLatin1Char('[') + authority + QLatin1Char(']');
        authority += QLatin1Char(':') + QString::number(target.port);
    }
    const QUrl page(QLatin1String(target.tls ? "https://" : "http://") + authority + target.path, QUrl::StrictMode);
    if (!page.isValid() || page.host().isEmpty())
        return {};
    QUrl resolvedBase = page;
    if (!base.isEmpty()) {
        const QUrl baseUrl(base, QUrl::TolerantMode);
        if (baseUrl.isValid())
            resolvedBase = page.resolved(baseUrl);
    }
    const QUrl link(href, QUrl::TolerantMode);
    if (!link.isValid())
        return {};
    QUrl next = resolvedBase.resolved(link);
    next.setFragment(QString());
    const int defaultPort = target.tls ? 443 : 80;
    if (next.scheme() != page.scheme() || next.host() != page.host()
        || next.port(defaultPort) != page.port(defaultPort))
        return {};
    QString rest = next.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment
                                 | QUrl::FullyEncoded);
    if (rest.isEmpty())
        rest = QStringLiteral("/");
    if (!rest.startsWith(QLatin1Char('/')))
        return {};
    QUrl pageItself = page;
    pageItself.setFragment(QString());
    if (next.adjusted(QUrl::NormalizePathSegments) == pageItself.adjusted(QUrl::NormalizePathSegments))
        return {};
    return prefix + rest;
}

void NextPageFinder::reset(const QString &pageAddress)
{
    m_mode = Mode::Text;
    m_tag.clear();
    m_tagTruncated = false;
    m_quote = 0;
    m_closer.clear();
    m_closerMatched = 0;
    m_pageAddress = pageAddress;
    m_strength = Strength::None;
    m_next.clear();
    m_base.clear();
    m_inAnchor = false;
    m_anchorHref.clear();
    m_anchorText.clear();
}

void NextPageFinder::feed(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end && !settled()) {
        switch (m_mode) {
        case Mode::Text: {
            const char *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            const char *textEnd = open ? open : end;
            if (m_inAnchor && m_anchorText.size() < maxAnchorTextBytes) {
                const qsizetype room = maxAnchorTextBytes - m_anchorText.size();
                m_anchorText.append(p, qMin<qsizetype>(room, textEnd - p));
            }
            if (!open)
                return;
            p = open + 1;
            m_mode = Mode::Tag;
            m_tag.clear();
            m_tagTruncated = false;
            m_quote = 0;
            break;
        }
        case Mode::Tag: {
            const char c = *p;
            if (m_tag.isEmpty() && !m_tagTruncated && !isTagStart(c)) {
                // "a < b" is text, as browsers read it.
                m_mode = Mode::Text;
                break;
            }
            ++p;
            if (m_tagTruncated) {
                if (c == '>')
                    m_mode = Mode::Text;
                break;
            }
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '>') {
                m_mode = Mode::Text;
                examineTag(m_tag);
                break;
            }
            m_tag.append(c);
            if (m_tag.size() == 3 && m_tag == "!--") {
                m_mode = Mode::Comment;
                m_closer = "-->";
                m_closerMatched = 0;
            } else if (m_tag.size() > maxTagBytes) {
                // Far too long for a link: skipped to its end.
                m_tagTruncated = true;
                m_tag.clear();
            }
            break;
        }
        case Mode::Comment:
        case Mode::RawText: {
            const char c = lower(*p++);
            const qsizetype length = m_closer.size();
            if (c == m_closer[m_closerMatched]) {
                if (++m_closerMatched == length) {
                    m_mode = Mode::Text;
                    m_closer.clear();
                }
                break;
            }
            // The longest start of the closer that the text read ends with.
            const QByteArray seen = m_closer.first(m_closerMatched) + c;
            m_closerMatched = 0;
            for (qsizetype k = qMin(seen.size(), length - 1); k > 0; --k) {
                if (seen.endsWith(m_closer.first(k))) {
                    m_closerMatched = k;
                    break;
                }
            }
            break;
        }
        }
    }
}

void NextPageFinder::examineTag(QByteArrayView tag)
{
    QList<Attribute> attributes;
    const QByteArray name = parseTag(tag, attributes);
    if (name == "/a") {
        endAnchor();
        return;
    }
    if (name == "script" || name == "style") {
        if (!tag.endsWith('/')) {
            m_mode = Mode::RawText;
            m_closer = "</" + name;
            m_closerMatched = 0;
        }
        return;
    }
    if (name == "base") {
        if (m_base.isEmpty())
            m_base = hrefOf(attributes);
        return;
    }
    if (name != "a" && name != "link")
        return;
    if (name == "a")
        endAnchor();
    const QString href = hrefOf(attributes);
    if (href.isEmpty())
        return;
    if (hasToken(findAttribute(attributes, "rel"), {"next"})) {
        offer(Strength::Rel, href);
        return;
    }
    if (name != "a")
        return;
    const Attribute *title = findAttribute(attributes, "title");
    if (hasToken(findAttribute(attributes, "class"),
                 {"pagination_next", "pagination-next", "next", "page-next", "next-page", "nextpage"})
        || (title && decodeHtmlText(title->value).trimmed().startsWith(QLatin1String("Next Page"), Qt::CaseInsensitive))) {
        offer(Strength::Pagination, href);
        return;
    }
    m_inAnchor = true;
    m_anchorHref = href;
    m_anchorText.clear();
}

void NextPageFinder::endAnchor()
{
    if (!m_inAnchor)
        return;
    m_inAnchor = false;
    if (isAnchorTextNext())
        offer(Strength::Pagination, m_anchorHref);
}

bool NextPageFinder::isAnchorTextNext() const
{
    QString text = decodeHtmlText(m_anchorText).simplified().toLower();
    if (!text.startsWith(QLatin1String("next")))
        return false;
    text = text.mid(4);
    if (text.startsWith(QLatin1String(" page")))
        text = text.mid(5);
    for (const QChar c : std::as_const(text)) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('>') && c != QChar(0x00bb) && c != QChar(0x203a)
            && c != QChar(0x2192))
            return false;
    }
    return true;
}

namespace {

// The path of an address, without scheme, host, query or fragment.
QStringView pathOf(QStringView address)
{
    const qsizetype scheme = address.indexOf(u"://");
    const qsizetype slash = address.indexOf(u'/', scheme < 0 ? 0 : scheme + 3);
    if (slash < 0)
        return u"/";
    QStringView path = address.sliced(slash);
    const qsizetype end = path.indexOf(u'?') >= 0 ? path.indexOf(u'?') : path.indexOf(u'#');
    return end < 0 ? path : path.first(end);
}

} // namespace

void NextPageFinder::offer(Strength strength, const QString &href)
{
    if (strength <= m_strength)
        return;
    const QString next = followingPageAddress(m_pageAddress, m_base, href);
    if (next.isEmpty())
        return;
    // A "next" by its looks only (a class, a title, its text) may belong to
    // other pages of the page: MyBB's breadcrumb lists the board's own pages
    // with the same class. Such a link counts only on the thread's own path;
    // rel="next" says what it is and may go elsewhere on the site.
    if (strength == Strength::Pagination && pathOf(next) != pathOf(m_pageAddress))
        return;
    m_strength = strength;
    m_next = next;
}

QString nextPageAddress(QByteArrayView page, const QString &pageAddress)
{
    NextPageFinder finder;
    finder.reset(pageAddress);
    finder.feed(page);
    return finder.nextPageAddress();
}
