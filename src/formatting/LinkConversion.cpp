#include "formatting/LinkConversion.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QStringView>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Both passes run in one walk over the text, writing each output character
// once. The web pass is the producer: it cuts its result into pieces (plain
// stretches of the text, the link parts, the two copies of each address)
// without building it. The e-mail pass consumes those pieces as if they were
// the web pass's text: it copies them to the output until it meets an "@",
// finds the start of that address in what it has already written and its end
// in the pieces that follow, and rewrites the address in place at the end of
// the output. A web link without any "@" in its parts or its address is
// written whole, which is the usual case.

constexpr char16_t cr = u'\r';
constexpr char16_t lf = u'\n';

bool isTerminator(char16_t c)
{
    return c == cr || c == lf || c == u'?' || c == u',' || c == u'!' || c == u' ';
}

bool isStartBoundary(char16_t c)
{
    return c == cr || c == lf || c == u' ';
}

// Index of the first terminator in d[from, to), or -1. Eight units at a time
// where the processor allows: an address is some forty characters long.
qsizetype findTerminator(const char16_t *d, qsizetype from, qsizetype to)
{
    qsizetype j = from;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi16(short(cr));
    const __m128i lfs = _mm_set1_epi16(short(lf));
    const __m128i questions = _mm_set1_epi16(short(u'?'));
    const __m128i commas = _mm_set1_epi16(short(u','));
    const __m128i bangs = _mm_set1_epi16(short(u'!'));
    const __m128i spaces = _mm_set1_epi16(short(u' '));
    for (; j + 8 <= to; j += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + j));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, crs), _mm_cmpeq_epi16(units, lfs)),
                         _mm_or_si128(_mm_cmpeq_epi16(units, questions), _mm_cmpeq_epi16(units, commas))),
            _mm_or_si128(_mm_cmpeq_epi16(units, bangs), _mm_cmpeq_epi16(units, spaces)));
        if (const int mask = _mm_movemask_epi8(hits))
            return j + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; j < to; ++j) {
        const char16_t c = d[j];
        // Every terminator is at most "?" (63): one test passes over letters.
        if (c <= u'?' && isTerminator(c))
            return j;
    }
    return -1;
}

// Index of the first colon in d[from, to), or -1: where each web address is
// looked for. Inline, eight units at a time: the stretch between two
// addresses is short, and a library call's setup cost as much as the scan.
qsizetype findColon(const char16_t *d, qsizetype from, qsizetype to)
{
    qsizetype j = from;
#if defined(__SSE2__)
    const __m128i colons = _mm_set1_epi16(short(u':'));
    for (; j + 16 <= to; j += 16) {
        const __m128i first = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + j)), colons);
        const __m128i second =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + j + 8)), colons);
        const unsigned mask = unsigned(_mm_movemask_epi8(first)) | (unsigned(_mm_movemask_epi8(second)) << 16);
        if (mask)
            return j + (__builtin_ctz(mask) >> 1);
    }
#endif
    for (; j < to; ++j) {
        if (d[j] == u':')
            return j;
    }
    return -1;
}

// Only ASCII letters fold: c | 0x20 maps exactly 'H' and 'h' onto 'h', and no
// other 16-bit unit.
bool isHttpAt(const char16_t *d, qsizetype at)
{
    return (d[at] | 0x20) == u'h' && (d[at + 1] | 0x20) == u't' && (d[at + 2] | 0x20) == u't'
        && (d[at + 3] | 0x20) == u'p';
}

struct WebAddress {
    qsizetype start = -1; // where the scheme begins
    qsizetype end = 0;    // after the terminator the address took in (or the end of the text, less a final period)
    qsizetype shownEnd = 0; // end without the line break that ended it
};

// Copies n units. The link parts and addresses are short: up to sixteen
// units are moved with two overlapping fixed-size copies, which the compiler
// writes inline, instead of a call.
inline void copyUnits(char16_t *to, const char16_t *from, qsizetype n)
{
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 8, from + n - 8, 16);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 4, from + n - 4, 8);
    } else if (n < 4) {
        for (qsizetype i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, size_t(n) * sizeof(char16_t));
    }
}

// The growing output: written through a pointer, grown by doubling.
class Output
{
public:
    explicit Output(qsizetype capacity)
    {
        m_text.resize(capacity);
        m_begin = reinterpret_cast<char16_t *>(m_text.data());
        m_size = 0;
        m_capacity = capacity;
    }

    qsizetype size() const { return m_size; }
    char16_t at(qsizetype i) const { return m_begin[i]; }
    char16_t *data() { return m_begin; }

    void reserveMore(qsizetype more)
    {
        if (m_capacity - m_size < more)
            grow(more);
    }
    void put(const char16_t *d, qsizetype n)
    {
        reserveMore(n);
        putUnchecked(d, n);
    }
    void put(QStringView text) { put(reinterpret_cast<const char16_t *>(text.data()), text.size()); }
    // Only after reserveMore() made the room.
    void putUnchecked(const char16_t *d, qsizetype n)
    {
        copyUnits(m_begin + m_size, d, n);
        m_size += n;
    }
    void putUnchecked(QStringView text)
    {
        putUnchecked(reinterpret_cast<const char16_t *>(text.data()), text.size());
    }
    void setSize(qsizetype size) { m_size = size; }

    // The room stays with the result: squeezing it would hand a large block
    // back to the system, and the next conversion would pay again for fresh
    // pages.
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

// A piece of the web pass's result.
struct Piece {
    const char16_t *data;
    qsizetype size;
    // Position of data[0] in the text, or -1 for a link part.
    qsizetype textStart;
    // The web pass's result after this piece has at least this many
    // characters, and exactly this many when fewer than seven are left.
    qsizetype after;
};

class Conversion
{
public:
    Conversion(QStringView text, QStringView linkOpen01, QStringView linkOpen02, QStringView linkClose01,
               QStringView mailCall01, LinkSchemes schemes)
        : m_in(reinterpret_cast<const char16_t *>(text.data()))
        , m_n(text.size())
        , m_https(schemes == LinkSchemes::HttpAndHttps)
        , m_open(linkOpen01)
        , m_middle(linkOpen02)
        , m_close(linkClose01)
        , m_mailCall(mailCall01)
        , m_partsHaveAt(linkOpen01.contains(u'@') || linkOpen02.contains(u'@') || linkClose01.contains(u'@'))
        , m_out(0)
    {
    }

    // The text itself (shared, not copied) when it has nothing to convert.
    QString run(const QString &text)
    {
        WebAddress web = nextWebAddress();
        if (web.start < 0 && textAt(0) == m_n)
            return text;
        m_out = Output(m_n * 3 + 64);
        while (web.start >= 0) {
            const qsizetype shown = web.shownEnd - web.start;
            const qsizetype linkLength = m_open.size() + m_middle.size() + m_close.size() + 2 * shown;
            const qsizetype rest = m_n - web.end;
            consume({m_in + m_search, web.start - m_search, m_search, linkLength + rest});
            if (m_mailDone || (!m_scanning && !m_partsHaveAt && textAt(web.start) >= web.shownEnd)) {
                // Nothing in this link can start or end an e-mail address.
                m_out.reserveMore(linkLength);
                m_out.putUnchecked(m_open);
                m_out.putUnchecked(m_in + web.start, shown);
                m_out.putUnchecked(m_middle);
                m_out.putUnchecked(m_in + web.start, shown);
                m_out.putUnchecked(m_close);
                m_w += linkLength;
            } else {
                qsizetype after = linkLength;
                const auto part = [&](QStringView text, qsizetype textStart) {
                    after -= text.size();
                    consume({reinterpret_cast<const char16_t *>(text.data()), text.size(), textStart, after + rest});
                };
                part(m_open, -1);
                part(QStringView(m_in + web.start, shown), web.start);
                part(m_middle, -1);
                part(QStringView(m_in + web.start, shown), web.start);
                part(m_close, -1);
            }
            m_search = web.end;
            m_webFirstRound = false;
            web = nextWebAddress();
        }
        consume({m_in + m_search, m_n - m_search, m_search, 0});
        finish();
        return m_out.take();
    }

private:
    // ---- the web pass

    // The next web address at or after m_search, while the pass goes on: it
    // goes on while the position after the search position lies before the
    // last character (at the first round, while the text has two characters).
    WebAddress nextWebAddress()
    {
        if (!(m_webFirstRound ? 1 < m_n : m_search + 2 < m_n))
            return {};
        // Looks for the colon (a vectorised search) and checks the letters
        // around it.
        for (qsizetype colon = m_search + 4; colon + 3 <= m_n; ++colon) {
            colon = findColon(m_in, colon, m_n);
            if (colon < 0 || colon + 3 > m_n)
                return {};
            if (m_in[colon + 1] != u'/' || m_in[colon + 2] != u'/')
                continue;
            qsizetype start = -1;
            if (isHttpAt(m_in, colon - 4))
                start = colon - 4;
            else if (m_https && colon - 5 >= m_search && (m_in[colon - 1] | 0x20) == u's'
                     && isHttpAt(m_in, colon - 5))
                start = colon - 5;
            if (start < 0)
                continue;
            // The scan for the end starts on the second slash.
            const qsizetype t = findTerminator(m_in, colon + 2, m_n);
            WebAddress web;
            web.start = start;
            if (t >= 0) {
                web.end = t + 1;
                web.shownEnd = (m_in[t] == cr || m_in[t] == lf) ? t : t + 1;
            } else {
                web.end = web.shownEnd = m_in[m_n - 1] == u'.' ? m_n - 1 : m_n;
            }
            return web;
        }
        return {};
    }

    // First "@" of the text at or after from (m_n when none). Remembers the
    // last answer, so that the text is searched once however often it asks.
    qsizetype textAt(qsizetype from)
    {
        if (from >= m_atFrom && from <= m_atFound)
            return m_atFound;
        if (from < m_atFrom) {
            // The second copy of an address: only its own characters are new.
            const qsizetype at = QStringView(m_in + from, m_atFrom - from).indexOf(u'@');
            return at >= 0 ? from + at : m_atFound;
        }
        const qsizetype at = QStringView(m_in, m_n).indexOf(u'@', from);
        m_atFrom = from;
        m_atFound = at >= 0 ? at : m_n;
        return m_atFound;
    }

    qsizetype firstAt(const Piece &piece, qsizetype from)
    {
        if (piece.textStart >= 0) {
            const qsizetype at = textAt(piece.textStart + from) - piece.textStart;
            return at < piece.size ? at : -1;
        }
        const qsizetype at = QStringView(piece.data + from, piece.size - from).indexOf(u'@');
        return at < 0 ? -1 : from + at;
    }

    // ---- the e-mail pass

    void consume(const Piece &piece)
    {
        qsizetype i = 0;
        while (i < piece.size) {
            if (m_mailDone) {
                m_out.put(piece.data + i, piece.size - i);
                m_w += piece.size - i;
                return;
            }
            if (!m_scanning) {
                const qsizetype at = firstAt(piece, i);
                if (at < 0) {
                    m_out.put(piece.data + i, piece.size - i);
                    m_w += piece.size - i;
                    return;
                }
                m_out.put(piece.data + i, at - i);
                m_w += at - i;
                i = at;
                // The pass goes on while the position after the search
                // position lies before the last character.
                const qsizetype fromSearch = (m_w - m_mailSearch) + (piece.size - i) + piece.after;
                if (fromSearch < (m_mailFirstRound ? 2 : 3)) {
                    m_mailDone = true;
                    continue;
                }
                // The address begins after the nearest space or line break
                // before the "@", but not before the search position.
                qsizetype b = m_out.size();
                while (b > m_mailSearchOut && !isStartBoundary(m_out.at(b - 1)))
                    --b;
                m_addressOut = b;
                m_scanning = true;
            }
            const qsizetype t = findTerminator(piece.data, i, piece.size);
            if (t < 0) {
                m_out.put(piece.data + i, piece.size - i);
                m_w += piece.size - i;
                return;
            }
            m_out.put(piece.data + i, t + 1 - i);
            m_w += t + 1 - i;
            i = t + 1;
            writeMailLink(m_out.size());
        }
    }

    // The end of the text: an address still open runs to it, less a final
    // period.
    void finish()
    {
        if (!m_scanning)
            return;
        const qsizetype end = m_out.size();
        if (m_out.at(end - 1) == u'.') {
            writeMailLink(end - 1);
            m_out.put(u".");
        } else {
            writeMailLink(end);
        }
    }

    // Rewrites the address written at [m_addressOut, end) (end is the end of
    // the output, or one before it) as a link. Only its last character can be
    // a line break: the scans stop at both.
    void writeMailLink(qsizetype end)
    {
        const qsizetype b = m_addressOut;
        qsizetype shown = end - b;
        if (shown > 0 && (m_out.at(end - 1) == cr || m_out.at(end - 1) == lf))
            --shown;
        const qsizetype lead = m_open.size() + m_mailCall.size();
        // Room first: growing keeps only what lies before the size.
        m_out.reserveMore(lead + shown + m_middle.size() + m_close.size());
        m_out.setSize(b);
        char16_t *o = m_out.data();
        std::memmove(o + b + lead, o + b, size_t(shown) * sizeof(char16_t));
        m_out.put(m_open);
        m_out.put(m_mailCall);
        m_out.setSize(b + lead + shown);
        m_out.put(m_middle);
        m_out.put(m_out.data() + b + lead, shown);
        m_out.put(m_close);
        m_scanning = false;
        m_mailFirstRound = false;
        m_mailSearch = m_w;
        m_mailSearchOut = m_out.size();
    }

    const char16_t *m_in;
    const qsizetype m_n;
    const bool m_https;
    const QStringView m_open;
    const QStringView m_middle;
    const QStringView m_close;
    const QStringView m_mailCall;
    const bool m_partsHaveAt;
    Output m_out;

    // Web pass: where the next search starts, in the text.
    qsizetype m_search = 0;
    bool m_webFirstRound = true;

    // "@" search in the text: none in [m_atFrom, m_atFound).
    qsizetype m_atFrom = 0;
    qsizetype m_atFound = -1;

    // E-mail pass: characters of the web pass's result consumed so far, and
    // its search position there and in the output.
    qsizetype m_w = 0;
    qsizetype m_mailSearch = 0;
    qsizetype m_mailSearchOut = 0;
    bool m_mailFirstRound = true;
    bool m_mailDone = false;
    // Between an "@" and the end of its address: where the address begins in
    // the output.
    bool m_scanning = false;
    qsizetype m_addressOut = 0;
};

} // namespace

QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                     const QString &linkClose01, const QString &mailCall01, LinkSchemes schemes)
{
    return Conversion(text, linkOpen01, linkOpen02, linkClose01, mailCall01, schemes).run(text);
}

QString convertMessage(const QString &text, const QString &selectorText, const TemplateTable &table,
                       LinkSchemes schemes)
{
    const int slot = templateSlotNamed(selectorText, table);
    if (slot < 0)
        return text;
    const Template &entry = table[size_t(slot)];
    return convertLinks(text, entry.LinkOpen01, entry.LinkOpen02, entry.LinkClose01, entry.MailCall01, schemes);
}

LinkSchemes linkSchemesSetting()
{
    return readSetting(SettingsKeys::dataSection, SettingsKeys::linkHttps, QStringLiteral("0")) == QLatin1String("1")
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
