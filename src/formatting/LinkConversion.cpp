#include "formatting/LinkConversion.h"

#include <QStringView>

namespace {

// Each pass walks its input once, left to right. A replacement is never looked
// at again (the next search starts right after it), so a pass can work on the
// positions of its input and copy the plain stretches between addresses. The
// e-mail pass must see the web pass's markup, so the web pass's result is
// built first and the e-mail pass runs over it. Each pass is run twice: once
// to measure its result, once to write it into a string of exactly that size,
// so no string grows and gets copied on the way.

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

// Only ASCII letters fold: c | 0x20 maps exactly 'H' and 'h' onto 'h', and no
// other 16-bit unit.
bool isHttpPrefixAt(const char16_t *d, qsizetype at)
{
    return (d[at] | 0x20) == u'h' && (d[at + 1] | 0x20) == u't' && (d[at + 2] | 0x20) == u't'
        && (d[at + 3] | 0x20) == u'p' && d[at + 4] == u':' && d[at + 5] == u'/' && d[at + 6] == u'/';
}

// Looks for the colon (a vectorised search) and checks the letters before it.
qsizetype findHttpPrefix(const char16_t *d, qsizetype n, qsizetype from)
{
    const QStringView text(d, n);
    for (qsizetype colon = from + 4; colon + 3 <= n; ++colon) {
        colon = text.indexOf(u':', colon);
        if (colon < 0 || colon + 3 > n)
            return -1;
        if (isHttpPrefixAt(d, colon - 4))
            return colon - 4;
    }
    return -1;
}

qsizetype findAt(const char16_t *d, qsizetype n, qsizetype from)
{
    return QStringView(d, n).indexOf(u'@', from);
}

// The end of an address whose scan starts at from (< n): the index after the
// first terminator, which the address takes in; or, when none follows, the end
// of the text, less a final period.
qsizetype addressEnd(const char16_t *d, qsizetype n, qsizetype from)
{
    qsizetype j = from;
    while (j < n) {
        if (isTerminator(d[j++]))
            return j;
    }
    return d[n - 1] == u'.' ? n - 1 : n;
}

// One address found by a pass, as indexes into the pass's input: the plain
// text before it starts at the search position, the address is
// [start, shownEnd) and the pass goes on at next. Only the last character of
// an address can be a CR or LF (the scans stop at both), so dropping line
// breaks from it means leaving out that one character.
struct Found {
    qsizetype start;
    qsizetype shownEnd;
    qsizetype next;
};

Found makeFound(const char16_t *d, qsizetype start, qsizetype end)
{
    const qsizetype shownEnd = (d[end - 1] == cr || d[end - 1] == lf) ? end - 1 : end;
    return {start, shownEnd, end};
}

// Both passes share the loop: it goes on while the position after the search
// position lies before the last character (at the first round, while the text
// has two characters or more).
template <typename FindNext, typename Visit>
qsizetype runPass(qsizetype n, FindNext findNext, Visit visit)
{
    qsizetype search = 0;
    bool firstRound = true;
    while (firstRound ? 1 < n : search + 2 < n) {
        firstRound = false;
        Found found{};
        if (!findNext(search, found))
            break;
        visit(search, found);
        search = found.next;
    }
    return search;
}

qsizetype runWebPass(const char16_t *d, qsizetype n, auto visit)
{
    return runPass(n, [d, n](qsizetype search, Found &found) {
        const qsizetype p = findHttpPrefix(d, n, search);
        if (p < 0)
            return false;
        // The scan starts on the second slash of "http://".
        found = makeFound(d, p, addressEnd(d, n, p + 6));
        return true;
    }, visit);
}

qsizetype runMailPass(const char16_t *d, qsizetype n, auto visit)
{
    return runPass(n, [d, n](qsizetype search, Found &found) {
        const qsizetype a = findAt(d, n, search);
        if (a < 0)
            return false;
        qsizetype b = a;
        while (b > search && !isStartBoundary(d[b - 1]))
            --b;
        found = makeFound(d, b, addressEnd(d, n, a));
        return true;
    }, visit);
}

struct LinkParts {
    QStringView open;     // LinkOpen01, followed by MailCall01 for e-mail
    QStringView mailCall; // empty for web addresses
    QStringView middle;
    QStringView close;
};

// Runs one pass over input: measures, then writes. Returns input itself
// (shared, not copied) when the pass finds no address.
template <typename RunPass>
QString convertPass(const QString &input, const LinkParts &parts, RunPass runPass)
{
    const auto *d = reinterpret_cast<const char16_t *>(input.constData());
    const qsizetype n = input.size();
    const qsizetype partsLength = parts.open.size() + parts.mailCall.size() + parts.middle.size()
        + parts.close.size();

    qsizetype addresses = 0;
    qsizetype length = 0;
    const qsizetype tail = runPass(d, n, [&](qsizetype search, const Found &found) {
        ++addresses;
        length += (found.start - search) + partsLength + 2 * (found.shownEnd - found.start);
    });
    if (addresses == 0)
        return input;
    length += n - tail;

    QString output;
    output.reserve(length);
    const auto appendRange = [&output, d](qsizetype from, qsizetype to) {
        output.append(reinterpret_cast<const QChar *>(d + from), to - from);
    };
    runPass(d, n, [&](qsizetype search, const Found &found) {
        appendRange(search, found.start);
        output.append(parts.open);
        output.append(parts.mailCall);
        appendRange(found.start, found.shownEnd);
        output.append(parts.middle);
        appendRange(found.start, found.shownEnd);
        output.append(parts.close);
    });
    appendRange(tail, n);
    Q_ASSERT(output.size() == length);
    return output;
}

} // namespace

QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                     const QString &linkClose01, const QString &mailCall01)
{
    const QString web = convertPass(text, {linkOpen01, {}, linkOpen02, linkClose01},
                                    [](const char16_t *d, qsizetype n, auto visit) {
                                        return runWebPass(d, n, visit);
                                    });
    return convertPass(web, {linkOpen01, mailCall01, linkOpen02, linkClose01},
                       [](const char16_t *d, qsizetype n, auto visit) {
                           return runMailPass(d, n, visit);
                       });
}

QString convertMessage(const QString &text, const QString &selectorText, const TemplateTable &table)
{
    const int slot = templateSlotNamed(selectorText, table);
    if (slot < 0)
        return text;
    const Template &entry = table[size_t(slot)];
    return convertLinks(text, entry.LinkOpen01, entry.LinkOpen02, entry.LinkClose01, entry.MailCall01);
}

QString outgoingText(const QString &body)
{
    return body + QStringLiteral("\r\n\r\n");
}
