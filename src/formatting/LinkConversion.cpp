#include "formatting/LinkConversion.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One walk over the text. It jumps from one character that can begin
// something to the next (":" of a scheme, "@" of an e-mail address, "[" and
// "<" of the user's own markup), decides there, and copies the plain stretch
// before each link in one piece. Every search that could be repeated from
// later and later places (a closing tag, the end of an HTML tag) remembers its
// last answer, so that no character is looked at more than a few times.

inline bool isAsciiLetter(char16_t c)
{
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

inline bool isLetterOrDigit(char16_t c)
{
    if (c < 0x80)
        return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
    return QChar::isLetterOrNumber(c);
}

bool isSpace(char16_t c)
{
    return QChar::isSpace(c);
}

// Characters that end a sentence or a clause: written right after an address,
// they belong to the text.
bool isTrailingPunctuation(char16_t c)
{
    switch (c) {
    case u'.': case u',': case u':': case u';': case u'!': case u'?': case u'*': case u'_': case u'~':
    case u'"': case u'\'': case u'>':
    case u'\u00AB': case u'\u00BB': case u'\u2018': case u'\u2019': case u'\u201C': case u'\u201D':
    case u'\u2026': case u'\u3001': case u'\u3002': case u'\u3009': case u'\u300B': case u'\u300D':
    case u'\u300F': case u'\u3011': case u'\uFF01': case u'\uFF09': case u'\uFF0C': case u'\uFF0E':
    case u'\uFF1A': case u'\uFF1B': case u'\uFF1F': case u'\uFF3D': case u'\uFF5D':
        return true;
    default:
        return false;
    }
}

// What an e-mail address is made of, for the ASCII characters: bit 1 the
// local part, bit 2 the domain.
constexpr auto mailCharClasses = [] {
    std::array<unsigned char, 128> classes{};
    for (int c = 0; c < 128; ++c) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit || c == '.' || c == '_' || c == '%' || c == '+' || c == '-')
            classes[size_t(c)] |= 1;
        if (letterOrDigit || c == '.' || c == '-')
            classes[size_t(c)] |= 2;
    }
    return classes;
}();

inline bool isLocalPartChar(char16_t c)
{
    return c < 0x80 ? (mailCharClasses[c] & 1) != 0 : QChar::isLetterOrNumber(c);
}

inline bool isDomainChar(char16_t c)
{
    return c < 0x80 ? (mailCharClasses[c] & 2) != 0 : QChar::isLetterOrNumber(c);
}

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Whether lower (ASCII, lower case) is written at d[at], letter case ignored.
bool matchesAt(const char16_t *d, qsizetype n, qsizetype at, QLatin1StringView lower)
{
    if (at < 0 || at + lower.size() > n)
        return false;
    for (qsizetype k = 0; k < lower.size(); ++k) {
        if (foldAscii(d[at + k]) != char16_t(lower[k].unicode()))
            return false;
    }
    return true;
}

// Index of the first ":", "@", "[" or "<" in d[from, n), or n.
qsizetype findCandidate(const char16_t *d, qsizetype from, qsizetype n)
{
    qsizetype j = from;
#if defined(__SSE2__)
    const __m128i colons = _mm_set1_epi16(short(u':'));
    const __m128i ats = _mm_set1_epi16(short(u'@'));
    const __m128i brackets = _mm_set1_epi16(short(u'['));
    const __m128i angles = _mm_set1_epi16(short(u'<'));
    const auto hits = [&](const char16_t *at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, colons), _mm_cmpeq_epi16(units, ats)),
                         _mm_or_si128(_mm_cmpeq_epi16(units, brackets), _mm_cmpeq_epi16(units, angles)))));
    };
    for (; j + 16 <= n; j += 16) {
        if (const unsigned mask = hits(d + j) | (hits(d + j + 8) << 16))
            return j + (__builtin_ctz(mask) >> 1);
    }
    for (; j + 8 <= n; j += 8) {
        if (const unsigned mask = hits(d + j))
            return j + (__builtin_ctz(mask) >> 1);
    }
#endif
    for (; j < n; ++j) {
        const char16_t c = d[j];
        if (c == u':' || c == u'@' || c == u'[' || c == u'<')
            return j;
    }
    return n;
}

// The characters a link target encodes, or whose balance decides where an
// address ends: brackets, quotes, ">" and the backslash (and "|", which lies
// between the braces). Most addresses hold none.
inline bool isBracketOrQuote(char16_t c)
{
    switch (c) {
    case u'(': case u')': case u'[': case u'\\': case u']': case u'{': case u'|': case u'}':
    case u'"': case u'\'': case u'>':
        return true;
    default:
        return false;
    }
}

#if defined(__SSE2__)
inline __m128i bracketsAndQuotes(__m128i units)
{
    // Ranges "(" to ")", "[" to "]" and "{" to "}", and three characters.
    const auto inRange = [](__m128i units, short low, short width) {
        const __m128i offset = _mm_sub_epi16(units, _mm_set1_epi16(low));
        return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(short(width - 1))), _mm_setzero_si128());
    };
    return _mm_or_si128(
        _mm_or_si128(_mm_or_si128(inRange(units, u'(', 2), inRange(units, u'[', 3)), inRange(units, u'{', 3)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'"'))),
                                  _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'\'')))),
                     _mm_cmpeq_epi16(units, _mm_set1_epi16(short(u'>')))));
}
#endif

// Index of the first white space or "<" in d[from, n), or n: where a web
// address ends at the latest. *special tells whether a bracket or a quote
// (isBracketOrQuote) comes before it.
qsizetype findAddressEnd(const char16_t *d, qsizetype from, qsizetype n, bool *special)
{
    bool seen = false;
    qsizetype j = from;
#if defined(__SSE2__)
    // A unit up to the space, "<" or one beyond ASCII may end the address.
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    const __m128i belowExclamation = _mm_set1_epi16(short(0x21 ^ 0x8000));
    const __m128i aboveAscii = _mm_set1_epi16(short(0x7F ^ 0x8000));
    const __m128i angles = _mm_set1_epi16(short(u'<'));
    for (; j + 8 <= n; j += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + j));
        const __m128i biased = _mm_xor_si128(units, bias);
        unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi16(biased, belowExclamation), _mm_cmpgt_epi16(biased, aboveAscii)),
            _mm_cmpeq_epi16(units, angles))));
        const unsigned specials = unsigned(_mm_movemask_epi8(bracketsAndQuotes(units)));
        while (stops) {
            const int bit = __builtin_ctz(stops);
            const char16_t c = d[j + bit / 2];
            if (c == u'<' || isSpace(c)) {
                *special = seen || (specials & ((1u << bit) - 1)) != 0;
                return j + bit / 2;
            }
            stops &= ~(3u << bit);
        }
        seen = seen || specials != 0;
    }
#endif
    for (; j < n; ++j) {
        const char16_t c = d[j];
        if (c == u'<' || (c <= 0x20 && isSpace(c)) || (c > 0x7F && isSpace(c)))
            break;
        seen = seen || isBracketOrQuote(c);
    }
    *special = seen;
    return j;
}

// A search for one ASCII needle (letter case ignored) asked again and again
// from places further on: the last answer is kept while it still holds.
class RememberedSearch
{
public:
    explicit RememberedSearch(QLatin1StringView lowerNeedle)
        : m_needle(lowerNeedle)
    {
    }

    qsizetype find(const char16_t *d, qsizetype n, qsizetype from)
    {
        if (m_from >= 0 && from >= m_from && (m_found < 0 || m_found >= from))
            return m_found;
        if (m_from >= 0 && from < m_from) {
            // A little before the last search: only the stretch in between
            // is new.
            const qsizetype found = search(d, std::min(n, m_from + m_needle.size() - 1), from);
            m_from = from;
            if (found >= 0)
                m_found = found;
            return m_found;
        }
        m_from = from;
        m_found = search(d, n, from);
        return m_found;
    }

private:
    qsizetype search(const char16_t *d, qsizetype n, qsizetype from) const
    {
        const char16_t first = char16_t(m_needle[0].unicode());
        for (qsizetype at = from; at + m_needle.size() <= n; ++at) {
            if (foldAscii(d[at]) == first && matchesAt(d, n, at, m_needle))
                return at;
        }
        return -1;
    }

    QLatin1StringView m_needle;
    qsizetype m_from = -1;
    qsizetype m_found = -1;
};

// The growing output: written through a pointer, grown by doubling. The link
// parts and addresses are short, and a call per piece cost as much as the
// copying.
class Output
{
public:
    explicit Output(qsizetype capacity)
    {
        m_text.resize(capacity);
        m_begin = reinterpret_cast<char16_t *>(m_text.data());
        m_capacity = capacity;
    }

    [[gnu::always_inline]] void put(const char16_t *d, qsizetype n)
    {
        reserve(n);
        putUnchecked(d, n);
    }
    void put(QStringView text) { put(reinterpret_cast<const char16_t *>(text.data()), text.size()); }

    [[gnu::always_inline]] void reserve(qsizetype n)
    {
        if (m_capacity - m_size < n) [[unlikely]]
            grow(n);
    }
    void putUnchecked(QStringView text)
    {
        putUnchecked(reinterpret_cast<const char16_t *>(text.data()), text.size());
    }
    // Only after reserve() made the room.
    [[gnu::always_inline]] void putUnchecked(const char16_t *d, qsizetype n)
    {
        char16_t *to = m_begin + m_size;
        // Two overlapping fixed-size copies, which the compiler writes
        // inline, for the short pieces.
        if (n >= 8 && n <= 16) {
            std::memcpy(to, d, 16);
            std::memcpy(to + n - 8, d + n - 8, 16);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, d, 8);
            std::memcpy(to + n - 4, d + n - 4, 8);
        } else if (n < 4) {
            for (qsizetype i = 0; i < n; ++i)
                to[i] = d[i];
        } else {
            std::memcpy(to, d, size_t(n) * sizeof(char16_t));
        }
        m_size += n;
    }

    qsizetype size() const { return m_size; }

    QString take()
    {
        m_text.resize(m_size);
        return std::move(m_text);
    }

private:
    void grow(qsizetype more)
    {
        const qsizetype capacity = std::max(2 * m_capacity, m_size + more);
        m_text.resize(m_size);
        m_text.reserve(capacity);
        m_text.resize(capacity);
        m_begin = reinterpret_cast<char16_t *>(m_text.data());
        m_capacity = capacity;
    }

    QString m_text;
    char16_t *m_begin = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

struct Span {
    qsizetype start = -1;
    qsizetype end = -1;
    // An "https://" address while only "http://" ones are linked: found, so
    // that nothing in it is taken for something else, but left as typed.
    bool leftAlone = false;
    // Holds no character its link target encodes.
    bool plain = false;
    bool found() const { return start >= 0; }
};

class Conversion
{
public:
    Conversion(QStringView text, const LinkForms &forms, LinkSchemes schemes, QList<LinkSpan> *links)
        : m_in(reinterpret_cast<const char16_t *>(text.data()))
        , m_n(text.size())
        , m_https(schemes == LinkSchemes::HttpAndHttps)
        , m_forms(forms)
        , m_webPartsLength(forms.webOpen.size() + forms.webMiddle.size() + forms.webClose.size())
        , m_links(links)
    {
        if (m_links)
            m_links->clear();
    }

    // The text itself (shared, not copied) when it has nothing to convert.
    QString run(const QString &text)
    {
        qsizetype pos = 0;
        while ((pos = findCandidate(m_in, pos, m_n)) < m_n) {
            const char16_t c = m_in[pos];
            if (c == u'[' || c == u'<') {
                const qsizetype end = c == u'[' ? bracketMarkupEnd(pos) : htmlMarkupEnd(pos);
                if (end > pos) {
                    pos = m_floor = end;
                    continue;
                }
            } else if (c == u':') {
                const Span web = webAddressAround(pos);
                if (web.found()) {
                    if (web.leftAlone)
                        m_floor = web.end;
                    else
                        writeWebLink(web);
                    pos = web.end;
                    continue;
                }
            } else {
                const Span mail = mailAddressAround(pos);
                if (mail.found()) {
                    writeMailLink(mail);
                    pos = mail.end;
                    continue;
                }
            }
            ++pos;
        }
        if (!m_out)
            return text;
        m_out->put(m_in + m_written, m_n - m_written);
        return m_out->take();
    }

private:
    // ---- the user's own markup

    // The user's markup that starts with "[": a BBCode link or a Markdown
    // link. Its end, or pos when there is none.
    qsizetype bracketMarkupEnd(qsizetype pos)
    {
        const qsizetype tag = bbCodeTagEnd(pos);
        return tag > pos ? tag : markdownLinkEnd(pos);
    }

    // After "[url]" or "[url=", "[email", "[img" and "[link": the end of
    // the closing tag, or of the opening tag when there is no closing one
    // (its "]" before any "[" or line break); pos when "[" starts none of
    // them.
    qsizetype bbCodeTagEnd(qsizetype pos)
    {
        static constexpr QLatin1StringView names[] = {QLatin1StringView("url"), QLatin1StringView("email"),
                                                      QLatin1StringView("img"), QLatin1StringView("link")};
        for (size_t k = 0; k < std::size(names); ++k) {
            const qsizetype after = pos + 1 + names[k].size();
            if (!matchesAt(m_in, m_n, pos + 1, names[k]) || after >= m_n
                || (m_in[after] != u']' && m_in[after] != u'='))
                continue;
            const qsizetype closing = m_closingTags[k].find(m_in, m_n, after);
            if (closing >= 0)
                return closing + names[k].size() + 3;
            // The opening tag alone: up to its "]", on its line.
            const qsizetype bracket = m_closeBracket.find(m_in, m_n, after);
            if (bracket < 0)
                return pos;
            for (qsizetype j = after; j < bracket; ++j) {
                if (m_in[j] == u'[' || m_in[j] == u'\r' || m_in[j] == u'\n')
                    return pos;
            }
            return bracket + 1;
        }
        return pos;
    }

    // A Markdown link or image the user wrote: "[" text "](" target ")",
    // the text without "[" or a line break, the target without white space
    // or "[". Its end, or pos.
    qsizetype markdownLinkEnd(qsizetype pos)
    {
        const qsizetype close = m_closeBracket.find(m_in, m_n, pos + 1);
        if (close < 0 || close + 1 >= m_n || m_in[close + 1] != u'(')
            return pos;
        for (qsizetype j = pos + 1; j < close; ++j) {
            if (m_in[j] == u'[' || m_in[j] == u'\r' || m_in[j] == u'\n')
                return pos;
        }
        for (qsizetype j = close + 2; j < m_n; ++j) {
            const char16_t c = m_in[j];
            if (c == u')')
                return j + 1;
            if (c == u'[' || isSpace(c))
                return pos;
        }
        return pos;
    }

    // An HTML tag (a "<", a name, then white space, ">" or "/") ends at its
    // ">", unless a "<" or a line break comes first; an <a> element runs on
    // to the end of its "</a>". pos when "<" starts no tag.
    qsizetype htmlMarkupEnd(qsizetype pos)
    {
        qsizetype k = pos + 1;
        if (k >= m_n || !isAsciiLetter(m_in[k]))
            return pos;
        while (k < m_n && m_in[k] < 0x80 && isLetterOrDigit(m_in[k]))
            ++k;
        if (k >= m_n || !(isSpace(m_in[k]) || m_in[k] == u'>' || m_in[k] == u'/'))
            return pos;
        const qsizetype close = m_tagEnd.find(m_in, m_n, k);
        if (close < 0)
            return pos;
        for (qsizetype j = k; j < close; ++j) {
            if (m_in[j] == u'<' || m_in[j] == u'\r' || m_in[j] == u'\n')
                return pos;
        }
        if (k == pos + 2 && (m_in[pos + 1] | 0x20) == u'a') {
            const qsizetype end = m_anchorEnd.find(m_in, m_n, close + 1);
            if (end >= 0)
                return end + 4;
        }
        return close + 1;
    }

    // ---- web addresses

    // The web address whose scheme ends in the colon at colon, if any.
    Span webAddressAround(qsizetype colon)
    {
        if (colon + 2 >= m_n || m_in[colon + 1] != u'/' || m_in[colon + 2] != u'/')
            return {};
        qsizetype start = -1;
        if (colon - 4 >= m_floor && matchesAt(m_in, m_n, colon - 4, QLatin1StringView("http")))
            start = colon - 4;
        else if (colon - 5 >= m_floor && matchesAt(m_in, m_n, colon - 5, QLatin1StringView("https")))
            start = colon - 5;
        if (start < 0 || (start > 0 && isLetterOrDigit(m_in[start - 1])) || followsLinkAttribute(start))
            return {};
        const qsizetype host = colon + 3;
        bool special = false;
        qsizetype end = findAddressEnd(m_in, host, m_n, &special);
        end = withoutTrailingPunctuation(start, host, end, !special);
        if (end == host)
            return {};
        return {start, end, colon - start == 5 && !m_https, !special};
    }

    // href=, href=", href=', src= ... right before start.
    bool followsLinkAttribute(qsizetype start) const
    {
        qsizetype q = start;
        if (q > 0 && (m_in[q - 1] == u'"' || m_in[q - 1] == u'\''))
            --q;
        if (q == 0 || m_in[q - 1] != u'=')
            return false;
        return matchesAt(m_in, m_n, q - 5, QLatin1StringView("href"))
            || matchesAt(m_in, m_n, q - 4, QLatin1StringView("src"));
    }

    // plain: the address holds no bracket, so none needs counting.
    qsizetype withoutTrailingPunctuation(qsizetype start, qsizetype host, qsizetype end, bool plain) const
    {
        int round = 0, square = 0, curly = 0; // openings less closings
        for (qsizetype j = plain ? end : start; j < end; ++j) {
            switch (m_in[j]) {
            case u'(': ++round; break;
            case u')': --round; break;
            case u'[': ++square; break;
            case u']': --square; break;
            case u'{': ++curly; break;
            case u'}': --curly; break;
            default: break;
            }
        }
        while (end > host) {
            const char16_t c = m_in[end - 1];
            if (isTrailingPunctuation(c)) {
                --end;
            } else if (c == u')' && round < 0) {
                ++round, --end;
            } else if (c == u']' && square < 0) {
                ++square, --end;
            } else if (c == u'}' && curly < 0) {
                ++curly, --end;
            } else {
                break;
            }
        }
        return end;
    }

    // ---- e-mail addresses

    Span mailAddressAround(qsizetype at)
    {
        qsizetype start = at;
        while (start > m_floor && isLocalPartChar(m_in[start - 1]))
            --start;
        while (start < at && m_in[start] == u'.')
            ++start;
        if (start == at)
            return {};
        qsizetype end = at + 1;
        qsizetype firstDot = -1;
        for (; end < m_n && isDomainChar(m_in[end]); ++end) {
            if (firstDot < 0 && m_in[end] == u'.')
                firstDot = end;
        }
        while (end > at + 1 && (m_in[end - 1] == u'.' || m_in[end - 1] == u'-'))
            --end;
        // A dot in what is left (trailing ones are gone), not its first
        // character.
        if (firstDot <= at + 1 || firstDot >= end)
            return {};
        return {start, end};
    }

    // ---- writing

    Output &out()
    {
        if (!m_out)
            m_out.emplace(2 * m_n + 64);
        return *m_out;
    }

    void writeTextUpTo(qsizetype end)
    {
        out().put(m_in + m_written, end - m_written);
        m_written = end;
    }

    void writeWebLink(const Span &web)
    {
        Output &o = out();
        const qsizetype length = web.end - web.start;
        if (web.plain) {
            // The usual link: room for all of it at once, then plain copies.
            o.reserve(web.start - m_written + m_webPartsLength + 2 * length);
            o.putUnchecked(m_in + m_written, web.start - m_written);
            const qsizetype linkStart = o.size();
            o.putUnchecked(m_forms.webOpen);
            o.putUnchecked(m_in + web.start, length);
            o.putUnchecked(m_forms.webMiddle);
            o.putUnchecked(m_in + web.start, length);
            o.putUnchecked(m_forms.webClose);
            noteLink(linkStart);
        } else {
            writeTextUpTo(web.start);
            const qsizetype linkStart = o.size();
            o.put(m_forms.webOpen);
            writeLinkTarget(web);
            o.put(m_forms.webMiddle);
            o.put(m_in + web.start, length);
            o.put(m_forms.webClose);
            noteLink(linkStart);
        }
        m_written = m_floor = web.end;
    }

    // The first copy of a web address: the characters that would end an
    // attribute or a tag, or open or close a BBCode tag, percent-encoded
    // ("[" and "]" only after the host, where an IPv6 address has them).
    void writeLinkTarget(const Span &web)
    {
        Output &o = out();
        if (web.plain) {
            o.put(m_in + web.start, web.end - web.start);
            return;
        }
        bool inHost = true;
        qsizetype from = web.start;
        const qsizetype host = web.start + (m_in[web.start + 4] == u':' ? 7 : 8);
        for (qsizetype j = host; j < web.end; ++j) {
            const char16_t c = m_in[j];
            if (c == u'/' || c == u'?' || c == u'#')
                inHost = false;
            const bool encode = c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'\\'
                || (!inHost && (c == u'[' || c == u']'));
            if (!encode)
                continue;
            o.put(m_in + from, j - from);
            static constexpr char16_t hex[] = u"0123456789ABCDEF";
            const char16_t escape[] = {u'%', hex[c >> 4], hex[c & 15]};
            o.put(escape, 3);
            from = j + 1;
        }
        o.put(m_in + from, web.end - from);
    }

    void writeMailLink(const Span &mail)
    {
        writeTextUpTo(mail.start);
        Output &o = out();
        const qsizetype linkStart = o.size();
        o.put(m_forms.mailOpen);
        o.put(m_in + mail.start, mail.end - mail.start);
        o.put(m_forms.mailMiddle);
        o.put(m_in + mail.start, mail.end - mail.start);
        o.put(m_forms.mailClose);
        noteLink(linkStart);
        m_written = m_floor = mail.end;
    }

    // The link written from linkStart up to here.
    void noteLink(qsizetype linkStart)
    {
        if (m_links)
            m_links->append({linkStart, m_out->size() - linkStart});
    }

    const char16_t *m_in;
    const qsizetype m_n;
    // Whether "https://" addresses are linked.
    const bool m_https;
    const LinkForms &m_forms;
    const qsizetype m_webPartsLength;
    QList<LinkSpan> *const m_links;
    std::optional<Output> m_out;
    // The text before this is written.
    qsizetype m_written = 0;
    // Nothing starts before this: the end of the last link or of the user's
    // last markup.
    qsizetype m_floor = 0;

    RememberedSearch m_closingTags[4] = {RememberedSearch(QLatin1StringView("[/url]")),
                                         RememberedSearch(QLatin1StringView("[/email]")),
                                         RememberedSearch(QLatin1StringView("[/img]")),
                                         RememberedSearch(QLatin1StringView("[/link]"))};
    RememberedSearch m_closeBracket{QLatin1StringView("]")};
    RememberedSearch m_tagEnd{QLatin1StringView(">")};
    RememberedSearch m_anchorEnd{QLatin1StringView("</a>")};
};

} // namespace

LinkForms linkFormsOf(const QString &linkOpen01, const QString &linkOpen02, const QString &linkClose01,
                      const QString &mailCall01)
{
    return {linkOpen01, linkOpen02, linkClose01, linkOpen01 + mailCall01, linkOpen02, linkClose01};
}

LinkForms linkFormsOf(const Template &entry)
{
    LinkForms forms = linkFormsOf(entry.LinkOpen01, entry.LinkOpen02, entry.LinkClose01, entry.MailCall01);
    if (!entry.MailOpen01.isEmpty() || !entry.MailOpen02.isEmpty() || !entry.MailClose01.isEmpty()) {
        forms.mailOpen = entry.MailOpen01;
        forms.mailMiddle = entry.MailOpen02;
        forms.mailClose = entry.MailClose01;
    }
    return forms;
}

QString convertLinks(const QString &text, const LinkForms &forms, LinkSchemes schemes, QList<LinkSpan> *links)
{
    return Conversion(text, forms, schemes, links).run(text);
}

QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                     const QString &linkClose01, const QString &mailCall01, LinkSchemes schemes)
{
    return convertLinks(text, linkFormsOf(linkOpen01, linkOpen02, linkClose01, mailCall01), schemes);
}

QString convertMessage(const QString &text, const QString &selectorText, const TemplateTable &table,
                       LinkSchemes schemes, QList<LinkSpan> *links)
{
    const int slot = templateSlotNamed(selectorText, table);
    if (slot < 0) {
        if (links)
            links->clear();
        return text;
    }
    return convertLinks(text, linkFormsOf(table[size_t(slot)]), schemes, links);
}

LinkSchemes linkSchemesSetting()
{
    return readSetting(SettingsKeys::dataSection, SettingsKeys::linkHttps, QStringLiteral("1")) == QLatin1String("1")
        ? LinkSchemes::HttpAndHttps
        : LinkSchemes::Http;
}

void saveLinkSchemesSetting(LinkSchemes schemes)
{
    writeSetting(SettingsKeys::dataSection, SettingsKeys::linkHttps,
                 schemes == LinkSchemes::HttpAndHttps ? QStringLiteral("1") : QStringLiteral("0"));
}

QString outgoingText(const QString &body)
{
    return body + QStringLiteral("\r\n\r\n");
}
