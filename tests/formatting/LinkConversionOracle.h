#pragma once

// A literal, deliberately slow transcription of the two conversion passes, in
// the same 1-based positions and steps, rebuilding the whole text at every
// address. It is the reference convertLinks is compared against (tests and the
// benchmark include this one copy); it is not used by the program.

#include <QString>
#include <QStringView>

#include <optional>

namespace LinkConversionOracle {

// The character at 1-based position pos.
inline QChar charAt(const QString &text, qsizetype pos)
{
    return text.at(pos - 1);
}

// The characters from position from to position to, both included (none when
// to < from).
inline QStringView charsFromTo(const QString &text, qsizetype from, qsizetype to)
{
    if (to < from)
        return {};
    return QStringView(text).sliced(from - 1, to - from + 1);
}

inline QStringView charsFromToEnd(const QString &text, qsizetype from)
{
    return charsFromTo(text, from, text.size());
}

inline bool inTerminatorSet(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'?' || c == u',' || c == u'!' || c == u' ';
}

inline bool inStartSet(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u' ';
}

// Letter case ignored for ASCII letters only.
inline QChar foldAscii(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// Whether prefix (lower case) is written at position p, letter case ignored.
inline bool prefixAt(const QString &text, qsizetype p, const QString &prefix)
{
    if (p + prefix.size() - 1 > text.size())
        return false;
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        if (foldAscii(charAt(text, p + k)) != prefix.at(k))
            return false;
    }
    return true;
}

// Position of the first "http://" (or, when withHttps is set, "https://") at
// or after start, letter case ignored, and the length of the prefix found; 0
// when there is none.
inline qsizetype findWebPrefixFrom(const QString &text, qsizetype start, bool withHttps, qsizetype *prefixLength)
{
    const QString http = QStringLiteral("http://");
    const QString https = QStringLiteral("https://");
    for (qsizetype p = start; p <= text.size(); ++p) {
        if (prefixAt(text, p, http)) {
            *prefixLength = http.size();
            return p;
        }
        if (withHttps && prefixAt(text, p, https)) {
            *prefixLength = https.size();
            return p;
        }
    }
    return 0;
}

inline qsizetype findAtSignFrom(const QString &text, qsizetype start)
{
    for (qsizetype p = start; p <= text.size(); ++p) {
        if (charAt(text, p) == u'@')
            return p;
    }
    return 0;
}

inline QString withoutLineBreaks(QStringView address)
{
    QString result;
    for (QChar c : address) {
        if (c != u'\r' && c != u'\n')
            result.append(c);
    }
    return result;
}

// Scans for the end of the address, then applies the period rule (a
// sentence's full stop is not part of the address); returns j.
inline qsizetype scanForEnd(const QString &text, qsizetype j)
{
    std::optional<QChar> c;
    while (!(c && inTerminatorSet(*c)) && j <= text.size()) {
        c = charAt(text, j);
        j = j + 1;
    }
    if (c && *c == u'.')
        j = j - 1;
    return j;
}

// withHttps: "https://" addresses are converted like "http://" ones, the
// scan for the end starting on their second slash too.
inline QString webPass(QString text, const QString &linkOpen01, const QString &linkOpen02,
                       const QString &linkClose01, bool withHttps = false)
{
    qsizetype s = 1;
    qsizetype i = 1;
    while (i < text.size()) {
        qsizetype prefixLength = 0;
        const qsizetype p = findWebPrefixFrom(text, s, withHttps, &prefixLength);
        if (p == 0)
            break;
        const qsizetype j = scanForEnd(text, p + prefixLength - 1);
        const QString address = withoutLineBreaks(charsFromTo(text, p, j - 1));
        const QString replacement = linkOpen01 + address + linkOpen02 + address + linkClose01;
        text = charsFromTo(text, 1, p - 1) + replacement + charsFromToEnd(text, j);
        s = p + replacement.size();
        i = s + 1;
    }
    return text;
}

inline QString mailPass(QString text, const QString &linkOpen01, const QString &linkOpen02,
                        const QString &linkClose01, const QString &mailCall01)
{
    qsizetype s = 1;
    qsizetype i = 1;
    while (i < text.size()) {
        const qsizetype a = findAtSignFrom(text, s);
        if (a == 0)
            break;
        qsizetype b = a;
        while (b > s && !inStartSet(charAt(text, b - 1)))
            b = b - 1;
        const qsizetype j = scanForEnd(text, a);
        const QString address = withoutLineBreaks(charsFromTo(text, b, j - 1));
        const QString replacement =
            linkOpen01 + mailCall01 + address + linkOpen02 + address + linkClose01;
        text = charsFromTo(text, 1, b - 1) + replacement + charsFromToEnd(text, j);
        s = b + replacement.size();
        i = s + 1;
    }
    return text;
}

inline QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                            const QString &linkClose01, const QString &mailCall01, bool withHttps = false)
{
    return mailPass(webPass(text, linkOpen01, linkOpen02, linkClose01, withHttps), linkOpen01, linkOpen02,
                    linkClose01, mailCall01);
}

} // namespace LinkConversionOracle
