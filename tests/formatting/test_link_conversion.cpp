/*
 * Checks convertLinks, convertMessage and outgoingText against results written by hand and against
 * LinkConversionOracle, a slower reference for the same conversion. Link examples go through the
 * oracle first and then through convertLinks, so a failure shows which of the two disagrees with
 * the row; generated texts have no written result and rely on the oracle alone. The expected
 * strings reflect two passes: web addresses first, then e-mail addresses over the markup the first
 * pass produced. Link parts travel as a four-entry string list that convertWith and oracleWith
 * unpack. The process-wide template table is shared state, which the template test sets and then
 * resets.
 */
#include "TestMain.h"

#include "LinkConversionOracle.h"
#include "formatting/LinkConversion.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace {

// For literals with non-ASCII text, which must be stored as UTF-8. Four bytes such as F0 9F 98 80
// become one surrogate pair, so two QChars. Reading stops at a zero byte, so NUL has to come from
// ch().
QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a string from one raw UTF-16 unit. Unpaired surrogates and NUL cannot come through str():
// UTF-8 has no valid form for the first, and the second would end the literal.
QString ch(char16_t unit)
{
    return QString(QChar(unit));
}

const QString crlf = QStringLiteral("\r\n");
const QString lf = QStringLiteral("\n");
// A web address without terminator, period or "@", and an e-mail address
// without terminator.
const QString U = QStringLiteral("http://www.example.com/page");
const QString A = QStringLiteral("name@example.com");

// Link parts in the order convertLinks takes them.
struct Parts {
    // The order is relied on twice: the constants below are filled by position, and toList keeps
    // it for the index access in convertWith and oracleWith.
    QString open, middle, close, mailCall;
};

// Test data columns take a QStringList as it is, so rows carry the parts in this form and not as a
// Parts value.
QStringList toList(const Parts &parts)
{
    return {parts.open, parts.middle, parts.close, parts.mailCall};
}

const Parts htmlParts{QStringLiteral("<a href='"), QStringLiteral("'>"), QStringLiteral("</a>"),
                      QStringLiteral("mailto:")};
const Parts ubbParts{QStringLiteral("[url="), QStringLiteral("]"), QStringLiteral("[/url]"),
                     QStringLiteral("mailto:")};
// With nothing around them, the address in the opening part and the visible address stand side by
// side, so each one simply appears twice.
const Parts emptyParts{};

// A web and an e-mail link in the html dialect, written out by hand.
QString h(const QString &address)
{
    // The address is written twice, in the target and as the visible text, and a terminator taken
    // into the link therefore shows up in both. The markup is spelled out here and not read from
    // htmlParts, so a change to htmlParts alone makes the html rows fail.
    return QStringLiteral("<a href='") + address + QStringLiteral("'>") + address + QStringLiteral("</a>");
}

// The "mailto:" goes into the target only; the visible text is the bare address.
QString m(const QString &address)
{
    return QStringLiteral("<a href='mailto:") + address + QStringLiteral("'>") + address
        + QStringLiteral("</a>");
}

QString convertWith(const QString &text, const QStringList &parts, LinkSchemes schemes = LinkSchemes::Http)
{
    return convertLinks(text, parts.at(0), parts.at(1), parts.at(2), parts.at(3), schemes);
}

// Same call shape as convertWith, so both sides can be given identical arguments. The oracle takes
// a bool where convertLinks takes the enum, and the comparison here is the only translation
// between them.
QString oracleWith(const QString &text, const QStringList &parts, LinkSchemes schemes = LinkSchemes::Http)
{
    return LinkConversionOracle::convertLinks(text, parts.at(0), parts.at(1), parts.at(2), parts.at(3),
                                              schemes == LinkSchemes::HttpAndHttps);
}

// Control characters, surrogates and non-ASCII shown as escapes, so a failure
// message can be pasted back into a test.
QString escaped(QStringView text, qsizetype limit = 400)
{
    QString out;
    for (qsizetype k = 0; k < text.size() && k < limit; ++k) {
        // Works on single UTF-16 units, so a surrogate pair is shown as two escapes and an
        // unpaired surrogate stays visible in place of being replaced.
        const char16_t c = text.at(k).unicode();
        if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c < 0x20 || c >= 0x7f)
            out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0'));
        else
            out += QChar(c);
    }
    // Gives the full length of a shortened text, so a cut message is not mistaken for the whole.
    if (text.size() > limit)
        out += QStringLiteral("...(%1 characters)").arg(text.size());
    return out;
}

// Empty when equal, otherwise where and how the two differ.
QString difference(const QString &expected, const QString &actual)
{
    // Returning here keeps the call cheap when a caller builds its message for a check that then
    // passes.
    if (expected == actual)
        return {};
    qsizetype at = 0;
    // Stops at the end of the shorter string as well. For "abc" and "abcd" the index is 3, and the
    // two lengths in the message explain the difference.
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // Starts 20 characters early for context, but not before the beginning: a difference at 50
    // shows characters 30 to 89, one at 5 shows 0 to 59.
    const qsizetype from = qMax<qsizetype>(0, at - 20);
    // The numbers are filled in first and both texts in a single arg() call. With separate calls,
    // a "%5" inside the expected text would be taken for a placeholder and replaced by the actual
    // text.
    return QStringLiteral("lengths %1 / %2, first difference at index %3: expected \"%4\", got \"%5\"")
        .arg(expected.size())
        .arg(actual.size())
        .arg(at)
        .arg(escaped(QStringView(expected).mid(from, 60)), escaped(QStringView(actual).mid(from, 60)));
}

QString repeated(const QString &unit, qsizetype times)
{
    return unit.repeated(times);
}

// Pieces the generated texts are made of: the prefix in several letter cases
// and near misses, "@", every terminator, periods, letters, non-ASCII, NUL and
// control characters, surrogates alone and paired, and characters whose low
// byte equals one that matters ("h" U+0168, "t" U+0174, "p" U+0170, ":" U+013A,
// "/" U+012F, "@" U+0140, CR U+010D, LF U+010A, space U+0120, "." U+012E, "?"
// U+013F, "," U+012C, "!" U+0121), which must stay ordinary characters.
QStringList generatorPieces()
{
    QStringList pieces{
        QStringLiteral("http://"), QStringLiteral("HTTP://"), QStringLiteral("hTtP://"),
        QStringLiteral("Http://"), QStringLiteral("https://"), QStringLiteral("HTTPS://"),
        QStringLiteral("hTTpS://"), QStringLiteral("https:/"), QStringLiteral("s://"), QStringLiteral("http:/"),
        QStringLiteral("http:"), QStringLiteral("ttp://"), QStringLiteral("://"),
        QStringLiteral("@"), QStringLiteral("@"), QStringLiteral("@@"),
        QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r\n"),
        QStringLiteral("?"), QStringLiteral(","), QStringLiteral("!"), QStringLiteral(" "),
        QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("."), QStringLiteral(".."),
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Z"), QStringLiteral("h"),
        QStringLiteral("t"), QStringLiteral("p"), QStringLiteral(":"), QStringLiteral("/"),
        QStringLiteral("www"), QStringLiteral("example"), QStringLiteral("com"),
        QStringLiteral("mailto:"), QStringLiteral("<a href='"), QStringLiteral("'>"),
        str("é"), str("中"), str("İ"), str("ß"), str("\xF0\x9F\x98\x80"), str("ｈttp://"),
        ch(0xD800), ch(0xDC00), ch(0xDBFF), ch(0), ch(0x01), ch(0x09), ch(0x1F), ch(0x7F),
        ch(0x212A),
        ch(0x0168) + ch(0x0174) + ch(0x0174) + ch(0x0170) + ch(0x013A) + ch(0x012F) + ch(0x012F),
        ch(0x0148) + ch(0x0154) + ch(0x0154) + ch(0x0150) + QStringLiteral("://"),
        QStringLiteral("http") + ch(0x013A) + QStringLiteral("//"),
    };
    // Added singly as well, so that a look-alike can land where a real "@", period or terminator
    // would, and not just inside a look-alike prefix.
    for (char16_t c : {u'\u0168', u'\u0174', u'\u0170', u'\u013A', u'\u012F', u'\u0140', u'\u010D',
                       u'\u010A', u'\u0120', u'\u012E', u'\u013F', u'\u012C', u'\u0121'})
        pieces.append(ch(c));
    return pieces;
}

// Link parts for generated cases: real dialects, empty ones, and parts holding
// "@", spaces, line breaks and "http://" (which the e-mail pass then sees).
QStringList partPieces()
{
    return {QString(), QString(), QStringLiteral("<a href='"), QStringLiteral("'>"),
            QStringLiteral("</a>"), QStringLiteral("mailto:"), QStringLiteral("@"),
            QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("x@y"),
            QStringLiteral("http://"), QStringLiteral("["), QStringLiteral("."),
            QStringLiteral("?"), str("中")};
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row of it. QFETCH looks columns up by name, so the names and types
// given to addColumn must match those fetched.
class TestLinkConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void examplesAndEdgeCases_data();
    void examplesAndEdgeCases();
    void convertMessageChoosesTemplate_data();
    void convertMessageChoosesTemplate();
    void outgoingTextEndsWithTwoLineBreaks();
    void httpsAddresses_data();
    void httpsAddresses();
    void matchesOracleOnGeneratedTexts_data();
    void matchesOracleOnGeneratedTexts();
    void largeInputsMatchOracle_data();
    void largeInputsMatchOracle();
    void manyAddressesStayLinear_data();
    void manyAddressesStayLinear();
};

void TestLinkConversion::examplesAndEdgeCases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("expected");
    const QStringList html = toList(htmlParts);
    // What outgoingText appends. An address directly before it uses up the first CR, which is why
    // expected strings end in end when text comes in between, but in lf + crlf when an address is
    // last.
    const QString end = crlf + crlf;

    // The worked examples, html dialect.
    QTest::newRow("comma ends the address")
        << QStringLiteral("see ") + U + QStringLiteral(", ok") + end << html
        << QStringLiteral("see ") + h(U + QStringLiteral(",")) + QStringLiteral(" ok") + end;
    // The space that ends the address goes inside the link, in both copies of the address, and
    // "now" follows the closing part with no gap.
    QTest::newRow("space taken into the link")
        << QStringLiteral("see ") + U + QStringLiteral(" now") + end << html
        << QStringLiteral("see ") + h(U + QStringLiteral(" ")) + QStringLiteral("now") + end;
    // The CR ends the address and is dropped: it appears neither in the link nor after it. Its LF
    // remains as plain text.
    QTest::newRow("line end leaves a lone LF")
        << QStringLiteral("see ") + U + crlf + QStringLiteral("bye") + end << html
        << QStringLiteral("see ") + h(U) + lf + QStringLiteral("bye") + end;
    // The period is not the last character of the text, so it counts as part of the address, which
    // the CR then ends.
    QTest::newRow("period before line break belongs to the link")
        << QStringLiteral("see ") + U + QStringLiteral(".") + end << html
        << QStringLiteral("see ") + h(U + QStringLiteral(".")) + lf + crlf;
    // Here the address runs to the end of the text, and a period in that last position is kept out
    // of the link. Text that went through outgoingText ends in a line break, so this needs text
    // without it.
    QTest::newRow("final period of the text stays outside")
        << QStringLiteral("see ") + U + QStringLiteral(".") << html
        << QStringLiteral("see ") + h(U) + QStringLiteral(".");
    // The first link takes the space with it, so the second address begins right where the first
    // link ended and still has to be found.
    QTest::newRow("two addresses and a space")
        << U + QStringLiteral(" ") + U + end << html
        << h(U + QStringLiteral(" ")) + h(U) + lf + crlf;
    QTest::newRow("two addresses and a line break")
        << U + crlf + U + end << html << h(U) + lf + h(U) + lf + crlf;
    QTest::newRow("e-mail followed by a space")
        << QStringLiteral("mail ") + A + QStringLiteral(" now") + end << html
        << QStringLiteral("mail ") + m(A + QStringLiteral(" ")) + QStringLiteral("now") + end;
    QTest::newRow("two e-mails and a space")
        << A + QStringLiteral(" ") + A + end << html
        << m(A + QStringLiteral(" ")) + m(A) + lf + crlf;

    // Web addresses.
    QTest::newRow("query cut after its question mark")
        << QStringLiteral("see http://x.org/a?b=1&c=2 ok") + end << html
        << QStringLiteral("see ") + h(QStringLiteral("http://x.org/a?")) + QStringLiteral("b=1&c=2 ok") + end;
    // The first link is already complete at "!", so the space after it stays outside, unlike the
    // space that ends an address by itself.
    QTest::newRow("exclamation mark and comma")
        << U + QStringLiteral("! and ") + U + QStringLiteral(", ok") + end << html
        << h(U + QStringLiteral("!")) + QStringLiteral(" and ") + h(U + QStringLiteral(",")) + QStringLiteral(" ok") + end;
    // The prefix is matched without regard to case, but the link is copied from the text, so the
    // capitals survive in both places.
    QTest::newRow("capital prefix keeps its case")
        << QStringLiteral("HTTP://WWW.EXAMPLE.COM/X now") << html
        << h(QStringLiteral("HTTP://WWW.EXAMPLE.COM/X ")) + QStringLiteral("now");
    QTest::newRow("mixed case prefix")
        << QStringLiteral("hTtP://a.b") + crlf << html << h(QStringLiteral("hTtP://a.b")) + lf;
    // Rows of this table are converted with the default scheme setting; httpsAddresses covers the
    // other one.
    QTest::newRow("https is not converted")
        << QStringLiteral("https://secure.example.com/ ok") + end << html
        << QStringLiteral("https://secure.example.com/ ok") + end;
    QTest::newRow("address without prefix is not converted")
        << QStringLiteral("www.example.com ok") + end << html << QStringLiteral("www.example.com ok") + end;
    // Nothing has to follow the prefix for it to count as an address; the space merely ends it.
    QTest::newRow("prefix followed by a space")
        << QStringLiteral("go http:// now") << html
        << QStringLiteral("go ") + h(QStringLiteral("http:// ")) + QStringLiteral("now");
    // The end of the text closes an address as a terminator does, with nothing dropped.
    QTest::newRow("prefix alone") << QStringLiteral("http://") << html << h(QStringLiteral("http://"));
    // Only one final period is kept out: of the two, the first goes into the link and the second
    // follows it.
    QTest::newRow("periods inside and a final pair")
        << QStringLiteral("see http://a.b.c/d.e..") << html
        << QStringLiteral("see ") + h(QStringLiteral("http://a.b.c/d.e.")) + QStringLiteral(".");
    QTest::newRow("period then space")
        << QStringLiteral("see ") + U + QStringLiteral(". ok") << html
        << QStringLiteral("see ") + h(U + QStringLiteral(". ")) + QStringLiteral("ok");
    // The e-mail pass runs over the markup: the first "@" starts after the
    // space inside "<a href", the second at the end of the first e-mail link.
    QTest::newRow("web address holding an @")
        << QStringLiteral("http://user@host.com ok") + end << html
        << QStringLiteral("<a ") + m(QStringLiteral("href='http://user@host.com "))
            + m(QStringLiteral("'>http://user@host.com ")) + QStringLiteral("</a>ok") + end;

    // E-mail addresses.
    QTest::newRow("e-mail after a line break")
        << QStringLiteral("hi") + crlf + A + end << html << QStringLiteral("hi") + crlf + m(A) + lf + crlf;
    // A colon does not separate words for the e-mail pass. The address is extended back to the
    // start of the text, so the label becomes part of the link.
    QTest::newRow("label joined to the e-mail")
        << QStringLiteral("Mail:") + A + end << html << m(QStringLiteral("Mail:") + A) + lf + crlf;
    // The character before "@" is a space, so the address starts at "@" itself and consists of "@"
    // and the space that ends it.
    QTest::newRow("lone @ between spaces")
        << QStringLiteral("x @ y") + end << html
        << QStringLiteral("x ") + m(QStringLiteral("@ ")) + QStringLiteral("y") + end;
    QTest::newRow("several e-mails")
        << QStringLiteral("a@b.c d@e.f g@h.i") + end << html
        << m(QStringLiteral("a@b.c ")) + m(QStringLiteral("d@e.f ")) + m(QStringLiteral("g@h.i")) + lf + crlf;
    // The second address starts at "c", where the first link ended, so no character is linked
    // twice.
    QTest::newRow("start never before the previous link")
        << QStringLiteral("a@b,c@d") + end << html
        << m(QStringLiteral("a@b,")) + m(QStringLiteral("c@d")) + lf + crlf;
    QTest::newRow("e-mail and final period")
        << QStringLiteral("write to ") + A + QStringLiteral(".") << html
        << QStringLiteral("write to ") + m(A) + QStringLiteral(".");
    // As with web addresses, a period before a line break is linked, and the CR after it
    // disappears.
    QTest::newRow("e-mail, period, line break")
        << QStringLiteral("write to ") + A + QStringLiteral(".") + crlf << html
        << QStringLiteral("write to ") + m(A + QStringLiteral(".")) + lf;
    QTest::newRow("@ at the end of a name") << QStringLiteral("mail me@") << html
                                            << QStringLiteral("mail ") + m(QStringLiteral("me@"));
    // The passes stop once fewer than three characters follow the last link.
    QTest::newRow("two characters left after a link")
        << QStringLiteral("@ x@") << html << m(QStringLiteral("@ ")) + QStringLiteral("x@");
    // Just "@" follows the link, which is below the three characters needed to go on.
    QTest::newRow("one character left after a link")
        << QStringLiteral("@ @") << html << m(QStringLiteral("@ ")) + QStringLiteral("@");
    // The same two characters stay plain after a link in the row above named "two characters left
    // after a link". The limit of three therefore applies once a link has been made, not to a
    // short text as such.
    QTest::newRow("two-character text") << QStringLiteral("x@") << html << m(QStringLiteral("x@"));
    QTest::newRow("only @") << QStringLiteral("@") << html << QStringLiteral("@");
    // The two line breaks make the text five characters long, which is enough for the "@" that
    // stays unconverted when it is alone.
    QTest::newRow("only @ as outgoing text")
        << QStringLiteral("@") + end << html << m(QStringLiteral("@")) + lf + crlf;
    QTest::newRow("empty") << QString() << html << QString();
    QTest::newRow("one character") << QStringLiteral("h") << html << QStringLiteral("h");

    // Characters outside the usual.
    QTest::newRow("NUL and control characters")
        << QStringLiteral("http://a") + ch(0) + QStringLiteral("b\tc") + ch(1) + QStringLiteral(" d") << html
        << h(QStringLiteral("http://a") + ch(0) + QStringLiteral("b\tc") + ch(1) + QStringLiteral(" ")) + QStringLiteral("d");
    // The web link ends with a space before its closing part. The e-mail pass goes back from "@"
    // to that space, so it takes "</a>" and the unpaired surrogate into its link.
    QTest::newRow("unpaired surrogates")
        << QStringLiteral("x http://a") + ch(0xD800) + QStringLiteral("b ") + ch(0xDC00) + QStringLiteral("@y") + crlf
        << html
        << QStringLiteral("x <a href='http://a") + ch(0xD800) + QStringLiteral("b '>http://a") + ch(0xD800)
            + QStringLiteral("b ") + m(QStringLiteral("</a>") + ch(0xDC00) + QStringLiteral("@y")) + lf;
    QTest::newRow("look-alikes by low byte are ordinary")
        << ch(0x0168) + ch(0x0174) + ch(0x0174) + ch(0x0170) + ch(0x013A) + ch(0x012F) + ch(0x012F)
            + QStringLiteral("x") + ch(0x0140) + QStringLiteral("y ") + ch(0x010D) + end
        << html
        << ch(0x0168) + ch(0x0174) + ch(0x0174) + ch(0x0170) + ch(0x013A) + ch(0x012F) + ch(0x012F)
            + QStringLiteral("x") + ch(0x0140) + QStringLiteral("y ") + ch(0x010D) + end;
    // U+010D, U+0120 and U+012C have the low bytes of CR, space and comma. A comparison cut down
    // to eight bits would end the address at the first of them; the link must run on to the real
    // space.
    QTest::newRow("look-alike terminators do not end an address")
        << QStringLiteral("http://a") + ch(0x010D) + QStringLiteral("b") + ch(0x0120) + ch(0x012C)
            + QStringLiteral("c d") << html
        << h(QStringLiteral("http://a") + ch(0x010D) + QStringLiteral("b") + ch(0x0120) + ch(0x012C)
             + QStringLiteral("c ")) + QStringLiteral("d");
    QTest::newRow("full-width letter is not h")
        << str("ｈttp://x y") << html << str("ｈttp://x y");
    // Full case mapping can change the length of both leading letters: U+0130 lowercases to two
    // characters and U+00DF uppercases to two. Positions found in a case-mapped copy could then be
    // off in the original text.
    QTest::newRow("non-ASCII before the prefix")
        << str("İß http://x y") << html << str("İß ") + h(QStringLiteral("http://x ")) + QStringLiteral("y");

    // Other dialects.
    QTest::newRow("ubb")
        << QStringLiteral("see ") + U + QStringLiteral(" or ") + A + end << toList(ubbParts)
        << QStringLiteral("see [url=") + U + QStringLiteral(" ]") + U + QStringLiteral(" [/url]or [url=mailto:")
            + A + QStringLiteral("]") + A + QStringLiteral("[/url]") + lf + crlf;
    // The web address with its space is written twice before "now", "a@b" and its space twice
    // after it, and the final "c@d" twice without a gap because no terminator follows it.
    QTest::newRow("empty parts write each address twice")
        << QStringLiteral("see ") + U + QStringLiteral(" now a@b c@d") << toList(emptyParts)
        << QStringLiteral("see ") + U + QStringLiteral(" ") + U + QStringLiteral(" now a@b a@b c@dc@d");
}

void TestLinkConversion::examplesAndEdgeCases()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);

    // The reference is compared with the row before convertLinks runs. A message beginning with
    // "oracle:" therefore means that the row and the reference disagree, and says nothing yet
    // about convertLinks.
    const QString oracle = oracleWith(text, parts);
    QVERIFY2(oracle == expected, qPrintable(QStringLiteral("oracle: ") + difference(expected, oracle)));
    const QString actual = convertWith(text, parts);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
}

void TestLinkConversion::convertMessageChoosesTemplate_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    // The text of every row is outgoingText("see " U " or " A).
    const QString tail = lf + crlf;
    const QString html = QStringLiteral("see ") + h(U + QStringLiteral(" ")) + QStringLiteral("or ") + m(A) + tail;
    // Without a matching template the text comes back whole, including both CRs that a converted
    // address at the end would have reduced to one.
    const QString unchanged = QStringLiteral("see ") + U + QStringLiteral(" or ") + A + crlf + crlf;

    QTest::newRow("text") << QStringLiteral("defaults") << QStringLiteral("text") << unchanged;
    QTest::newRow("html") << QStringLiteral("defaults") << QStringLiteral("html") << html;
    QTest::newRow("ubb") << QStringLiteral("defaults") << QStringLiteral("ubb")
                         << QStringLiteral("see [url=") + U + QStringLiteral(" ]") + U
            + QStringLiteral(" [/url]or [url=mailto:") + A + QStringLiteral("]") + A + QStringLiteral("[/url]") + tail;
    QTest::newRow("ezboard") << QStringLiteral("defaults") << QStringLiteral("ezboard")
                             << QStringLiteral("see [link=") + U + QStringLiteral(" ]") + U
            + QStringLiteral(" [/link]or [link=mailto:") + A + QStringLiteral("]") + A + QStringLiteral("[/link]") + tail;
    // The selector must equal a whole name: "ez" does not pick "ezboard".
    QTest::newRow("key prefix is not a name") << QStringLiteral("defaults") << QStringLiteral("ez") << unchanged;
    QTest::newRow("letter case matters") << QStringLiteral("defaults") << QStringLiteral("HTML") << unchanged;
    QTest::newRow("trailing space matters") << QStringLiteral("defaults") << QStringLiteral("html ") << unchanged;
    QTest::newRow("unknown typed name") << QStringLiteral("defaults") << QStringLiteral("bbcode") << unchanged;
    // A first run's custom slots have empty names and parts: free slots,
    // which an empty selector text (a typed name restored as -1) never picks.
    QTest::newRow("empty selector, free custom slots") << QStringLiteral("defaults") << QString() << unchanged;
    QTest::newRow("empty selector, every slot named") << QStringLiteral("allNamed") << QString() << unchanged;
    // A template the user named but left without parts writes each address
    // twice, as asked.
    QTest::newRow("named template with empty parts")
        << QStringLiteral("namedEmptyParts") << QStringLiteral("bare")
        << QStringLiteral("see ") + U + QStringLiteral(" ") + U + QStringLiteral(" or ") + A + A + tail;
    // Slots 3 and 5 share the name but have different brackets, so the round ones in the result
    // prove that the lower slot was used.
    QTest::newRow("first of two equal names")
        << QStringLiteral("duplicates") << QStringLiteral("mine")
        << QStringLiteral("see (") + U + QStringLiteral(" :") + U + QStringLiteral(" )or (") + A + QStringLiteral(":")
            + A + QStringLiteral(")") + tail;
    // Slot 6 is also called "html" here, with the parts X, Y and Z. None of these may show in the
    // result.
    QTest::newRow("built-in slot before a custom namesake")
        << QStringLiteral("duplicates") << QStringLiteral("html") << html;
    // The name "text" is not reserved. It leaves a message unchanged in the default table because
    // no slot there has that name, and it converts as soon as one does.
    QTest::newRow("a slot named text converts \"text\"")
        << QStringLiteral("textNamed") << QStringLiteral("text")
        << QStringLiteral("see {") + U + QStringLiteral(" |") + U + QStringLiteral(" }or {mail:") + A
            + QStringLiteral("|") + A + QStringLiteral("}") + tail;
}

void TestLinkConversion::convertMessageChoosesTemplate()
{
    QFETCH(QString, tableName);
    QFETCH(QString, selector);
    QFETCH(QString, expected);

    // Each row starts from a fresh default table, so the changes below do not carry over to the
    // next row.
    TemplateTable table = defaultTemplateTable();
    if (tableName == QStringLiteral("allNamed")) {
        // Names the slots from 3 upward, so that no free one is left for the empty selector to
        // meet. The "#" parts would be obvious in the result if a slot were picked by mistake.
        for (int slot = 3; slot < templateSlotCount; ++slot)
            table[size_t(slot)] = {QStringLiteral("c%1").arg(slot), QStringLiteral("#"), QStringLiteral("#"),
                                   QStringLiteral("#"), QStringLiteral("#")};
    } else if (tableName == QStringLiteral("duplicates")) {
        table[3] = {QStringLiteral("mine"), QStringLiteral("("), QStringLiteral(":"), QStringLiteral(")"), QString()};
        table[5] = {QStringLiteral("mine"), QStringLiteral("<"), QStringLiteral("|"), QStringLiteral(">"), QString()};
        table[6] = {QStringLiteral("html"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QString()};
    } else if (tableName == QStringLiteral("namedEmptyParts")) {
        // Only the name is set. The slot's parts stay as the default table has them, and the row
        // expects each address twice.
        table[4].Name = QStringLiteral("bare");
    } else if (tableName == QStringLiteral("textNamed")) {
        table[4] = {QStringLiteral("text"), QStringLiteral("{"), QStringLiteral("|"), QStringLiteral("}"),
                    QStringLiteral("mail:")};
    }

    const QString text = outgoingText(QStringLiteral("see ") + U + QStringLiteral(" or ") + A);
    const QString actual = convertMessage(text, selector, table);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));

    // Without a table argument the process-wide one is used.
    templateTable() = table;
    // The row's table was just stored in the process-wide one, so the call without a table must
    // give the same text as the call above that passes it.
    QCOMPARE(convertMessage(text, selector), expected);
    // Leaves an empty table, not the default one, so a test that needs the process-wide templates
    // has to set them itself.
    templateTable() = TemplateTable{};
}

void TestLinkConversion::outgoingTextEndsWithTwoLineBreaks()
{
    QCOMPARE(outgoingText(QString()), QStringLiteral("\r\n\r\n"));
    // The body is not trimmed: its own line break and its trailing space both survive in front of
    // the added breaks.
    QCOMPARE(outgoingText(QStringLiteral("a\r\nb ")), QStringLiteral("a\r\nb \r\n\r\n"));
    // An empty body previews as its two line breaks, whatever the dialect.
    QCOMPARE(convertMessage(outgoingText(QString()), QStringLiteral("html"), defaultTemplateTable()),
             QStringLiteral("\r\n\r\n"));
}

// The column cleared holds the result for LinkSchemes::Http, and ticked the result for
// LinkSchemes::HttpAndHttps.
void TestLinkConversion::httpsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<QString>("ticked");

    const QString S = QStringLiteral("https://www.example.com/page");
    const QString end = crlf + crlf;
    QTest::newRow("https address")
        << QStringLiteral("see ") + S + QStringLiteral(", ok") + end << QStringLiteral("see ") + S + QStringLiteral(", ok") + end
        << QStringLiteral("see ") + h(S + QStringLiteral(",")) + QStringLiteral(" ok") + end;
    QTest::newRow("prefix in capitals, at a line end")
        << QStringLiteral("HTTPS://x") + end << QStringLiteral("HTTPS://x") + end
        << h(QStringLiteral("HTTPS://x")) + lf + crlf;
    QTest::newRow("both schemes")
        << S + QStringLiteral(" ") + U + end << S + QStringLiteral(" ") + h(U) + lf + crlf
        << h(S + QStringLiteral(" ")) + h(U) + lf + crlf;
    // The scan starts on the second slash: "https://" and a space is an
    // address, as "http://" and a space is.
    QTest::newRow("prefix and a space")
        << QStringLiteral("https:// x") << QStringLiteral("https:// x") << h(QStringLiteral("https:// ")) + QStringLiteral("x");
    // The first has an extra "s", the second a single slash and the third no colon, so none of
    // them contains a full prefix.
    QTest::newRow("near misses stay text")
        << QStringLiteral("httpss://a https:/b shttps//c") + end << QStringLiteral("httpss://a https:/b shttps//c") + end
        << QStringLiteral("httpss://a https:/b shttps//c") + end;
    // When cleared, the web pass leaves the address alone, but the "@" still makes it an e-mail
    // link from its first character. When ticked, the e-mail pass finds an "@" in both copies of
    // the address inside the web link and wraps each of them.
    QTest::newRow("e-mail address inside an https link")
        << QStringLiteral("https://a@b c") << m(QStringLiteral("https://a@b ")) + QStringLiteral("c")
        << QStringLiteral("<a ") + m(QStringLiteral("href='https://a@b ")) + m(QStringLiteral("'>https://a@b "))
            + QStringLiteral("</a>c");
    QTest::newRow("final period") << QStringLiteral("see https://x.") << QStringLiteral("see https://x.")
                                  << QStringLiteral("see ") + h(QStringLiteral("https://x")) + QStringLiteral(".");
}

// Cleared, "https://" addresses are left as they are; ticked, they are linked
// like "http://" ones. Both settings agree with the reference.
void TestLinkConversion::httpsAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, cleared);
    QFETCH(QString, ticked);
    const QStringList html = toList(htmlParts);
    // Runs both settings on the same text, the oracle before convertLinks each time, as in
    // examplesAndEdgeCases.
    for (const auto &[schemes, expected] :
         {std::pair{LinkSchemes::Http, cleared}, std::pair{LinkSchemes::HttpAndHttps, ticked}}) {
        const QString oracle = oracleWith(text, html, schemes);
        QVERIFY2(oracle == expected, qPrintable(QStringLiteral("oracle: ") + difference(expected, oracle)));
        const QString actual = convertWith(text, html, schemes);
        QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
    }
}

void TestLinkConversion::matchesOracleOnGeneratedTexts_data()
{
    QTest::addColumn<quint32>("seed");
    // Fixed seeds make the texts repeatable. Twelve seeds with 400 rounds each give 4,800
    // comparisons.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestLinkConversion::matchesOracleOnGeneratedTexts()
{
    QFETCH(quint32, seed);
    // Everything in a round is drawn from this one generator, so a draw added, removed or moved
    // below changes the cases that follow for that seed.
    QRandomGenerator random(seed);
    const QStringList pieces = generatorPieces();
    const QStringList partChoices = partPieces();
    // Joins zero, one or two pieces, so a part can be empty or combine, for example, a space with
    // "x@y".
    const auto randomPart = [&] {
        QString part;
        for (int k = random.bounded(3); k > 0; --k)
            part += partChoices.at(random.bounded(partChoices.size()));
        return part;
    };

    for (int round = 0; round < 400; ++round) {
        QString text;
        // Draws 0 to 79 pieces, so an empty text is possible too.
        for (int k = random.bounded(80); k > 0; --k)
            text += pieces.at(random.bounded(pieces.size()));
        // About half the texts get the two line breaks. The rest may end in a period, an "@" or a
        // bare address, where the rules for the end of the text apply.
        if (random.bounded(2))
            text = outgoingText(text);

        QStringList parts;
        switch (random.bounded(4)) {
        case 0: parts = toList(htmlParts); break;
        case 1: parts = toList(ubbParts); break;
        case 2: parts = toList(emptyParts); break;
        // A braced list is evaluated from left to right, so the four parts are drawn in a fixed
        // order and a seed gives the same parts each time.
        default: parts = {randomPart(), randomPart(), randomPart(), randomPart()}; break;
        }

        const LinkSchemes schemes = random.bounded(2) ? LinkSchemes::HttpAndHttps : LinkSchemes::Http;
        const QString expected = oracleWith(text, parts, schemes);
        const QString actual = convertWith(text, parts, schemes);
        if (actual != expected) {
            QStringList shownParts;
            for (const QString &part : parts)
                shownParts.append(QLatin1Char('"') + escaped(part) + QLatin1Char('"'));
            // The last four values go into one arg() call, so a percent sign in the text or the
            // parts is not read as a placeholder. The text is shown up to 4,000 characters, since
            // a shortened one could not reproduce the failure.
            QFAIL(qPrintable(QStringLiteral("seed %1, round %2%6\ntext \"%3\"\nparts %4\n%5")
                                 .arg(seed)
                                 .arg(round)
                                 .arg(escaped(text, 4000), shownParts.join(QStringLiteral(", ")),
                                      difference(expected, actual),
                                      schemes == LinkSchemes::HttpAndHttps ? QStringLiteral(", https too")
                                                                            : QString())));
        }
    }
}

void TestLinkConversion::largeInputsMatchOracle_data()
{
    QTest::addColumn<QString>("text");

    // There is no terminator in these 700,000 characters, so the search for the end of an address
    // has to cross the whole text. A search repeated from each prefix would take quadratic time.
    // The "@" rows below put the e-mail pass under the same strain.
    QTest::newRow("http:// 100,000 times") << repeated(QStringLiteral("http://"), 100000);
    QTest::newRow("HTTP:// 100,000 times, outgoing")
        << outgoingText(repeated(QStringLiteral("HTTP://"), 100000));
    QTest::newRow("@ 100,000 times") << repeated(QStringLiteral("@"), 100000);
    QTest::newRow("@ 100,000 times, outgoing") << outgoingText(repeated(QStringLiteral("@"), 100000));

    // A quarter million control characters with an address every 4096.
    QString controls;
    // LF (10) and CR (13) are left out on purpose of the test: they would end the addresses
    // inserted below.
    const char16_t controlUnits[] = {0, 1, 9, 11, 12, 27, 31, 127};
    for (int k = 0; k < 262144; ++k) {
        // Happens 64 times in the 262,144 steps. The inserted text has a web address with a NUL
        // before its comma, and an "@" after a control character.
        if (k % 4096 == 0)
            controls += QStringLiteral("http://a") + ch(0) + QStringLiteral(", x") + ch(1) + QStringLiteral("@y ");
        controls += QChar(controlUnits[k % 8]);
    }
    QTest::newRow("NUL and control characters") << controls;

    QString surrogates;
    // In this cycle D800 and DC00 form a valid pair, while DBFF before "a", DFFF after it and D83D
    // before D800 stay unpaired.
    const char16_t surrogateUnits[] = {0xD800, 0xDC00, 0xDBFF, u'a', 0xDFFF, 0xD83D};
    for (int k = 0; k < 262144; ++k) {
        // 4096 leaves a remainder of 4 when divided by 6, so the insertions meet the surrogate
        // cycle at different points.
        if (k % 4096 == 0)
            surrogates += QStringLiteral("hTTp://") + ch(0xD800) + QStringLiteral("\r\n") + ch(0xDC00)
                + QStringLiteral("@") + ch(0xDBFF) + QStringLiteral(". ");
        surrogates += QChar(surrogateUnits[k % 6]);
    }
    QTest::newRow("unpaired surrogates") << surrogates;

    QString unicode;
    const QString words = str("İß中\xF0\x9F\x98\x80 ") + ch(0x0168) + ch(0x0174) + ch(0x0174) + ch(0x0170)
        + QStringLiteral("://a ") + ch(0x0140);
    // The length is checked between rounds, so the text ends somewhat above 262,144 characters. A
    // round adds 200 copies of the look-alike words and then one line with a real web address and
    // an e-mail address.
    while (unicode.size() < 262144) {
        unicode += words.repeated(200);
        unicode += str("http://例え.jp/ü?x=1 mail:名前@例え.jp\r\n");
    }
    QTest::newRow("non-ASCII text") << outgoingText(unicode);
}

void TestLinkConversion::largeInputsMatchOracle()
{
    QFETCH(QString, text);
    const QStringList html = toList(htmlParts);

    // Only convertLinks is timed; the oracle runs afterwards, outside the limit.
    QElapsedTimer timer;
    timer.start();
    const QString actual = convertWith(text, html);
    const qint64 elapsed = timer.elapsed();
    // Checked before the oracle is called, so a conversion that is too slow fails without waiting
    // for the reference.
    QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));

    const QString expected = oracleWith(text, html);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
}

void TestLinkConversion::manyAddressesStayLinear_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("convertedUnit");
    QTest::addColumn<bool>("lastUnitConverted");

    QTest::newRow("http:// and a space")
        << QStringLiteral("http:// ") << QString() << h(QStringLiteral("http:// ")) << true;
    // The last "@ " is left alone: only two characters follow the link before it.
    QTest::newRow("@ and a space") << QStringLiteral("@ ") << QString() << m(QStringLiteral("@ ")) << false;
    // The appended breaks leave more than two characters after the last link but one, so here the
    // final "@ " is converted too. Its space ends the address, and both line breaks stay complete.
    QTest::newRow("@ and a space, outgoing")
        << QStringLiteral("@ ") << crlf + crlf << m(QStringLiteral("@ ")) << true;
    // The "<a " before the first e-mail link stays outside because the address starts after that
    // space. The closing "</a>" is left over after the second e-mail link.
    QTest::newRow("web address holding an e-mail")
        << QStringLiteral("http://a@b ") << QString()
        << QStringLiteral("<a ") + m(QStringLiteral("href='http://a@b ")) + m(QStringLiteral("'>http://a@b "))
            + QStringLiteral("</a>")
        << true;
}

// The oracle rebuilds the whole text at each address, far too slow for a
// hundred thousand of them: it checks the expected shape on small counts, and
// the large count is checked against that shape and a time limit.
void TestLinkConversion::manyAddressesStayLinear()
{
    QFETCH(QString, unit);
    QFETCH(QString, suffix);
    QFETCH(QString, convertedUnit);
    QFETCH(bool, lastUnitConverted);
    const QStringList html = toList(htmlParts);

    // Two and three units are the smallest texts with a distinct first and last unit, and 200 is
    // the most the oracle is asked to handle. At 100,000 units, work that grows with the square of
    // the count would break the time limit.
    for (int count : {2, 3, 200, 100000}) {
        const QString text = repeated(unit, count) + suffix;
        // The last unit is written separately because it may stay unconverted. Three times "@ "
        // gives two links followed by a plain "@ ".
        const QString expected = repeated(convertedUnit, count - 1)
            + (lastUnitConverted ? convertedUnit : unit) + suffix;
        if (count <= 200) {
            const QString oracle = oracleWith(text, html);
            QVERIFY2(oracle == expected, qPrintable(QStringLiteral("oracle, %1 units: ").arg(count)
                                                    + difference(expected, oracle)));
        }
        QElapsedTimer timer;
        timer.start();
        const QString actual = convertWith(text, html);
        const qint64 elapsed = timer.elapsed();
        // The text is compared before the time, so a wrong result is reported as such even when
        // the conversion was also slow.
        QVERIFY2(actual == expected,
                 qPrintable(QStringLiteral("%1 units: ").arg(count) + difference(expected, actual)));
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("%1 units took %2 ms").arg(count).arg(elapsed)));
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class, for the program to link.
QUORVANT_TEST_GUILESS_MAIN(TestLinkConversion)
#include "test_link_conversion.moc"
