/*
 * Finds the words of one line that are worth spell-checking. checkableWords goes through the line
 * once, left to right: at each position it first tries to jump over a markup tag, then over an
 * address, and only then collects a run of word characters. Its spans are offsets into that line,
 * so they hold only while the text stays unchanged; spanAt looks up the one at a position.
 */
#include "formatting/SpellingWords.h"

namespace {

bool isApostrophe(QChar ch)
{
    return ch == u'\'' || ch == QChar(0x2019);
}

// Underscores and digits count so that "foo_bar" stays one run and is dropped whole, instead of
// yielding "foo" and "bar".
bool isWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch.isMark() || ch.isSurrogate() || ch == u'_';
}

bool isTagNameChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'*' || ch == u'-' || ch == u':';
}

// The length of the markup tag that starts at i ("[b]", "[/url]",
// "[quote=A Name]", "<i>", "</a>", "<a href='x'>", "<br/>", "<!-- x -->"),
// or 0. A bracket followed by prose ("[this is an aside]") is no tag.
qsizetype tagLength(QStringView line, qsizetype i)
{
    const QChar open = line[i];
    const QChar close = open == u'[' ? u']' : u'>';
    qsizetype j = i + 1;
    if (j < line.size() && (line[j] == u'/' || (open == u'<' && (line[j] == u'!' || line[j] == u'?'))))
        ++j;
    const qsizetype nameStart = j;
    while (j < line.size() && isTagNameChar(line[j]))
        ++j;
    // A "<!" needs no name after it: in "<! x>" the name scan stops at once on the blank, and this
    // flag keeps the tag from being rejected.
    const bool comment = open == u'<' && nameStart > i + 1 && line[nameStart - 1] == u'!';
    if (j == nameStart && !comment)
        return 0;
    if (j >= line.size())
        return 0;
    if (line[j] == close)
        return j + 1 - i;
    // Attributes: "[url=...]", "<a href=...>", "<br/>"; never across another
    // opening of the same kind.
    const bool attributesFollow = open == u'['
        ? line[j] == u'='
        : (line[j].isSpace() || line[j] == u'/' || comment);
    if (!attributesFollow)
        return 0;
    for (qsizetype k = j; k < line.size(); ++k) {
        if (line[k] == close)
            return k + 1 - i;
        if (line[k] == open)
            return 0;
    }
    return 0;
}

bool isAddress(QStringView chunk)
{
    return chunk.contains(u"://") || chunk.contains(u'@') || chunk.startsWith(u"www.", Qt::CaseInsensitive)
        || chunk.startsWith(u"mailto:", Qt::CaseInsensitive);
}

} // namespace

QList<WordSpan> checkableWords(QStringView line)
{
    QList<WordSpan> words;
    const qsizetype size = line.size();
    qsizetype i = 0;
    bool chunkStart = true;
    while (i < size) {
        const QChar ch = line[i];
        if (ch.isSpace()) {
            ++i;
            chunkStart = true;
            continue;
        }
        if (ch == u'[' || ch == u'<') {
            if (const qsizetype tag = tagLength(line, i)) {
                i += tag;
                chunkStart = true;
                continue;
            }
        }
        if (chunkStart) {
            chunkStart = false;
            qsizetype end = i;
            while (end < size && !line[end].isSpace())
                ++end;
            if (isAddress(line.sliced(i, end - i))) {
                i = end;
                continue;
            }
        }
        if (!isWordChar(ch)) {
            ++i;
            continue;
        }
        // A run of word characters, joined by single apostrophes.
        const qsizetype start = i;
        bool plain = true;
        while (i < size) {
            if (isWordChar(line[i])) {
                if (line[i].isDigit() || line[i] == u'_')
                    plain = false;
                ++i;
            } else if (isApostrophe(line[i]) && i + 1 < size && isWordChar(line[i + 1])) {
                // An apostrophe joins only when a word character follows: "don't" is one span of
                // 5, "dogs'" ends after 4.
                ++i;
            } else {
                break;
            }
        }
        if (plain)
            words.append({start, i - start});
    }
    return words;
}

qsizetype spanAt(const QList<WordSpan> &spans, qsizetype position)
{
    // The end is inclusive: {4, 3} answers for positions 4 to 7. Spans from checkableWords have at
    // least one character between them, so no position fits two.
    for (qsizetype k = 0; k < spans.size(); ++k) {
        if (position >= spans[k].start && position <= spans[k].start + spans[k].length)
            return k;
    }
    return -1;
}
