#pragma once

// A plain, deliberately slow statement of the link rules, written apart from
// the program's conversion: it walks the text one position at a time, asks
// each rule afresh with simple loops, and writes what it found as a list of
// pieces. convertLinks is compared against it (tests, the fuzz target and the
// benchmarks include this one copy); the program never uses it.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstring>
#include <utility>
#include <vector>

namespace LinkConversionOracle {

struct Forms {
    QString webOpen, webMiddle, webClose, mailOpen, mailMiddle, mailClose;
};

// What the rules found: plain text, or a web or e-mail address (as typed).
struct Piece {
    enum Kind { Text, Web, Mail } kind;
    QString text;
};

inline char16_t lowerAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

// Whether word (lower-case ASCII) is written at position at, letter case of
// ASCII letters ignored.
inline bool wordAt(const QString &text, qsizetype at, const char *word)
{
    const qsizetype length = qsizetype(std::strlen(word));
    if (at < 0 || at + length > text.size())
        return false;
    for (qsizetype k = 0; k < length; ++k) {
        if (lowerAscii(text.at(at + k).unicode()) != char16_t(word[k]))
            return false;
    }
    return true;
}

// First position at or after from where word is written, or -1.
inline qsizetype findWord(const QString &text, qsizetype from, const char *word)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (wordAt(text, at, word))
            return at;
    }
    return -1;
}

inline bool letterOrDigit(QChar c)
{
    return c.isLetterOrNumber();
}

inline bool asciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool asciiLetterOrDigit(QChar c)
{
    return asciiLetter(c) || (c >= u'0' && c <= u'9');
}

inline bool oneOf(QChar c, QStringView set)
{
    return set.contains(c);
}

inline const QString &sentencePunctuation()
{
    static const QString set = QString::fromUtf8(".,:;!?*_~\"'>\u00AB\u00BB\u2018\u2019\u201C\u201D\u2026"
                                                 "\u3001\u3002\u3009\u300B\u300D\u300F\u3011"
                                                 "\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D");
    return set;
}

inline qsizetype countOf(QStringView text, QChar c)
{
    qsizetype count = 0;
    for (QChar d : text)
        count += d == c ? 1 : 0;
    return count;
}

// Where the user's own markup that starts at position at ends (after it),
// or -1 when none starts there.
inline qsizetype userMarkupEnd(const QString &text, qsizetype at)
{
    if (text.at(at) == u'[') {
        for (const char *name : {"url", "email", "img", "link"}) {
            const qsizetype after = at + 1 + qsizetype(std::strlen(name));
            if (!wordAt(text, at + 1, name) || after >= text.size())
                continue;
            if (text.at(after) != u']' && text.at(after) != u'=')
                continue;
            const QByteArray closing = QByteArray("[/") + name + "]";
            const qsizetype close = findWord(text, after, closing.constData());
            if (close >= 0)
                return close + closing.size();
            // The opening tag alone, when its "]" comes before any "[" or
            // line break.
            const qsizetype bracket = text.indexOf(u']', after);
            if (bracket < 0)
                return -1;
            for (qsizetype j = after; j < bracket; ++j) {
                if (oneOf(text.at(j), u"[\r\n"))
                    return -1;
            }
            return bracket + 1;
        }
        // A Markdown link or image: "[" text "](" target ")", the text
        // without "[" or a line break, the target without white space or "[".
        const qsizetype close = text.indexOf(u']', at + 1);
        if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != u'(')
            return -1;
        for (qsizetype j = at + 1; j < close; ++j) {
            if (oneOf(text.at(j), u"[\r\n"))
                return -1;
        }
        for (qsizetype j = close + 2; j < text.size(); ++j) {
            if (text.at(j) == u')')
                return j + 1;
            if (text.at(j) == u'[' || text.at(j).isSpace())
                return -1;
        }
        return -1;
    }
    if (text.at(at) == u'<') {
        qsizetype k = at + 1;
        if (k >= text.size() || !asciiLetter(text.at(k)))
            return -1;
        while (k < text.size() && asciiLetterOrDigit(text.at(k)))
            ++k;
        if (k >= text.size() || !(text.at(k).isSpace() || text.at(k) == u'>' || text.at(k) == u'/'))
            return -1;
        const qsizetype close = text.indexOf(u'>', k);
        if (close < 0)
            return -1;
        for (qsizetype j = k; j < close; ++j) {
            if (oneOf(text.at(j), u"<\r\n"))
                return -1;
        }
        const bool anchor = (k - at == 2) && lowerAscii(text.at(at + 1).unicode()) == u'a';
        if (anchor) {
            const qsizetype end = findWord(text, close + 1, "</a>");
            if (end >= 0)
                return end + 4;
        }
        return close + 1;
    }
    return -1;
}

// The end (after it) of the web address whose scheme starts at position at,
// or -1. earliest: where the last link or markup ended. An "https://"
// address is found either way; *linked says whether it becomes a link.
inline qsizetype webAddressEnd(const QString &text, qsizetype at, qsizetype earliest, bool withHttps, bool *linked)
{
    qsizetype scheme = 0;
    *linked = true;
    if (wordAt(text, at, "http://")) {
        scheme = 7;
    } else if (wordAt(text, at, "https://")) {
        scheme = 8;
        *linked = withHttps;
    }
    if (scheme == 0 || at < earliest)
        return -1;
    if (at > 0 && letterOrDigit(text.at(at - 1)))
        return -1;
    // After href= or src=, with or without a quote.
    qsizetype q = at;
    if (q > 0 && (text.at(q - 1) == u'"' || text.at(q - 1) == u'\''))
        q = q - 1;
    if (q > 0 && text.at(q - 1) == u'=' && (wordAt(text, q - 5, "href") || wordAt(text, q - 4, "src")))
        return -1;

    qsizetype end = at + scheme;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != u'<')
        end = end + 1;
    // Give back the punctuation after it, one character at a time.
    while (end > at + scheme) {
        const QChar last = text.at(end - 1);
        const QStringView address = QStringView(text).sliced(at, end - at);
        const bool unmatchedClose = (last == u')' && countOf(address, u'(') < countOf(address, u')'))
            || (last == u']' && countOf(address, u'[') < countOf(address, u']'))
            || (last == u'}' && countOf(address, u'{') < countOf(address, u'}'));
        if (oneOf(last, sentencePunctuation()) || unmatchedClose)
            end = end - 1;
        else
            break;
    }
    return end > at + scheme ? end : -1;
}

// The e-mail address around the "@" at position at, as [start, end), or
// start -1.
inline std::pair<qsizetype, qsizetype> mailAddressAround(const QString &text, qsizetype at, qsizetype earliest)
{
    const auto inLocalPart = [](QChar c) { return letterOrDigit(c) || oneOf(c, u"._%+-"); };
    const auto inDomain = [](QChar c) { return letterOrDigit(c) || oneOf(c, u"-."); };
    qsizetype start = at;
    while (start - 1 >= earliest && inLocalPart(text.at(start - 1)))
        start = start - 1;
    while (start < at && text.at(start) == u'.')
        start = start + 1;
    qsizetype end = at + 1;
    while (end < text.size() && inDomain(text.at(end)))
        end = end + 1;
    while (end > at + 1 && (text.at(end - 1) == u'.' || text.at(end - 1) == u'-'))
        end = end - 1;
    const QStringView domain = QStringView(text).sliced(at + 1, end - at - 1);
    if (start == at || domain.isEmpty() || domain.startsWith(u'.') || !domain.contains(u'.'))
        return {-1, -1};
    return {start, end};
}

inline std::vector<Piece> pieces(const QString &text, bool withHttps)
{
    std::vector<Piece> result;
    QString plain;
    qsizetype earliest = 0;
    qsizetype i = 0;
    const auto flushPlain = [&] {
        if (!plain.isEmpty())
            result.push_back({Piece::Text, plain});
        plain.clear();
    };
    while (i < text.size()) {
        const qsizetype markupEnd = userMarkupEnd(text, i);
        if (markupEnd >= 0) {
            plain += QStringView(text).sliced(i, markupEnd - i);
            i = earliest = markupEnd;
            continue;
        }
        bool linked = true;
        const qsizetype webEnd = webAddressEnd(text, i, earliest, withHttps, &linked);
        if (webEnd >= 0 && !linked) {
            plain += QStringView(text).sliced(i, webEnd - i);
            i = earliest = webEnd;
            continue;
        }
        if (webEnd >= 0) {
            flushPlain();
            result.push_back({Piece::Web, text.sliced(i, webEnd - i)});
            i = earliest = webEnd;
            continue;
        }
        if (text.at(i) == u'@') {
            const auto [start, end] = mailAddressAround(text, i, earliest);
            if (start >= 0) {
                // The local part was taken as plain text on the way here.
                plain.chop(i - start);
                flushPlain();
                result.push_back({Piece::Mail, text.sliced(start, end - start)});
                i = earliest = end;
                continue;
            }
        }
        plain += text.at(i);
        i = i + 1;
    }
    flushPlain();
    return result;
}

// The link target: ' " < > and \ percent-encoded, and [ ] after the host.
inline QString linkTarget(const QString &address)
{
    QString target;
    const qsizetype host = address.indexOf(QStringLiteral("://")) + 3;
    bool afterHost = false;
    for (qsizetype k = 0; k < address.size(); ++k) {
        const QChar c = address.at(k);
        if (k >= host && oneOf(c, u"/?#"))
            afterHost = true;
        if (oneOf(c, u"'\"<>\\") || (afterHost && oneOf(c, u"[]")))
            target += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            target += c;
    }
    return target;
}

inline QString render(const std::vector<Piece> &found, const Forms &forms)
{
    QString out;
    for (const Piece &piece : found) {
        switch (piece.kind) {
        case Piece::Text:
            out += piece.text;
            break;
        case Piece::Web:
            out += forms.webOpen + linkTarget(piece.text) + forms.webMiddle + piece.text + forms.webClose;
            break;
        case Piece::Mail:
            out += forms.mailOpen + piece.text + forms.mailMiddle + piece.text + forms.mailClose;
            break;
        }
    }
    return out;
}

inline QString convertLinks(const QString &text, const Forms &forms, bool withHttps = false)
{
    return render(pieces(text, withHttps), forms);
}

// Today's four template parts: an e-mail address in the web form with the
// mail call after the opening.
inline QString convertLinks(const QString &text, const QString &linkOpen01, const QString &linkOpen02,
                            const QString &linkClose01, const QString &mailCall01, bool withHttps = false)
{
    return convertLinks(text, {linkOpen01, linkOpen02, linkClose01, linkOpen01 + mailCall01, linkOpen02, linkClose01},
                        withHttps);
}

// Forms made of private-use characters U+E000 to U+E005, which no test text
// holds, so that the markup a conversion added can be found again.
inline Forms markerForms()
{
    return {QString(QChar(0xE000)), QString(QChar(0xE001)), QString(QChar(0xE002)),
            QString(QChar(0xE003)), QString(QChar(0xE004)), QString(QChar(0xE005))};
}

// A text converted with markerForms() with its links taken away, each
// replaced by its shown copy.
inline QString withoutLinks(const QString &converted)
{
    QString text;
    qsizetype i = 0;
    while (i < converted.size()) {
        const char16_t c = converted.at(i).unicode();
        if (c != 0xE000 && c != 0xE003) {
            text += converted.at(i++);
            continue;
        }
        const qsizetype middle = converted.indexOf(QChar(c + 1), i);
        const qsizetype close = middle < 0 ? -1 : converted.indexOf(QChar(c + 2), middle);
        if (close < 0)
            return converted; // not a conversion's output
        text += QStringView(converted).sliced(middle + 1, close - middle - 1);
        i = close + 1;
    }
    return text;
}

} // namespace LinkConversionOracle
