/*
 * Checks the link conversion in three ways: against results written out by hand, against the slow
 * reference in LinkConversionOracle.h, and by taking the added markup away and comparing with the
 * typed text. Hand-written rows go through both the reference and the conversion, so the reference
 * is itself tested before generated texts rely on it. Generated texts come from fixed seeds and
 * can be repeated. Large inputs are also timed, so that a search repeated from every candidate is
 * noticed. The helpers first in the file build expected links, run the reference and describe
 * differences; the test slots after them use these throughout.
 */
#include "TestMain.h"

#include "LinkConversionOracle.h"
#include "formatting/LinkConversion.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Takes a single UTF-16 unit, which lets the tests write a NUL or half of a surrogate pair. A
// narrow string cannot carry these through str(): it would end at the NUL.
QString ch(char16_t unit)
{
    return QString(QChar(unit));
}

const QString crlf = QStringLiteral("\r\n");
// What outgoingText adds after a message; rows that use it stand for a message as it is sent.
const QString end2 = QStringLiteral("\r\n\r\n");
// U and A end in a letter and hold nothing that is encoded in a target. Rows can therefore put
// punctuation around them and expect exactly h(U) or m(A) in between.
const QString U = QStringLiteral("http://www.example.com/page");
const QString A = QStringLiteral("name@example.com");

// The first three slots of the default table are the built-in dialects, in the order html, ubb,
// ezboard. dialects() pairs these forms with the names, so another order there would make it fail.
const LinkForms htmlForms = linkFormsOf(defaultTemplateTable()[0]);
const LinkForms ubbForms = linkFormsOf(defaultTemplateTable()[1]);
const LinkForms ezForms = linkFormsOf(defaultTemplateTable()[2]);

// Links in the html dialect, written out by hand: h(U) for an address whose
// target needs no encoding, h(target, shown) otherwise.
QString h(const QString &target, const QString &shown = QString())
{
    // The test is for null, which is what the default argument is. An empty but non-null shown
    // text would be written as empty and not replaced by the target.
    return QStringLiteral("<a href='") + target + QStringLiteral("'>") + (shown.isNull() ? target : shown)
        + QStringLiteral("</a>");
}

// The address goes into the target unchanged, with nothing encoded: the characters allowed in an
// e-mail address cannot close the quote. A "%" in the local part stays a "%" as well.
QString m(const QString &address)
{
    return QStringLiteral("<a href='mailto:") + address + QStringLiteral("'>") + address + QStringLiteral("</a>");
}

// The reference has a type of its own, so that it does not depend on the program's headers. The
// copy goes by position, and both lists have to keep the order web open, middle, close, then mail.
LinkConversionOracle::Forms oracleForms(const LinkForms &forms)
{
    return {forms.webOpen, forms.webMiddle, forms.webClose, forms.mailOpen, forms.mailMiddle, forms.mailClose};
}

QString oracleWith(const QString &text, const LinkForms &forms, LinkSchemes schemes)
{
    return LinkConversionOracle::convertLinks(text, oracleForms(forms), schemes == LinkSchemes::HttpAndHttps);
}

// Control characters, surrogates and non-ASCII shown as escapes, so a failure
// message can be pasted back into a test.
QString escaped(QStringView text, qsizetype limit = 400)
{
    // Works on UTF-16 units: an emoji comes out as two escapes, and a lone surrogate as one. A
    // typed backslash is doubled, which keeps a typed "\r" apart from a real carriage return. The
    // limit counts units of the input, so the result can be several times longer.
    QString out;
    for (qsizetype k = 0; k < text.size() && k < limit; ++k) {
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
    if (text.size() > limit)
        out += QStringLiteral("...(%1 characters)").arg(text.size());
    return out;
}

// Empty when equal, otherwise where and how the two differ.
QString difference(const QString &expected, const QString &actual)
{
    if (expected == actual)
        return {};
    // When one text is the beginning of the other, the loop stops at the end of the shorter one,
    // and the two lengths in the message tell the difference.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // Shows up to 60 characters from 20 before the difference: for index 100 that is 80 to 139.
    // For index 5 it would be -15, hence the lower bound of 0.
    const qsizetype from = qMax<qsizetype>(0, at - 20);
    // The two texts go in with one call of arg, which fills both places at once. In separate calls
    // a "%5" inside the first text would be taken for the place of the second.
    return QStringLiteral("lengths %1 / %2, first difference at index %3: expected \"%4\", got \"%5\"")
        .arg(expected.size())
        .arg(actual.size())
        .arg(at)
        .arg(escaped(QStringView(expected).mid(from, 60)), escaped(QStringView(actual).mid(from, 60)));
}

// Link forms made of private-use characters that no generated text holds,
// so the markup the conversion added can be found and taken away again.
const LinkForms markerForms = [] {
    // Built from the reference's markers, so both sides agree on the characters: U+E000 to U+E002
    // are the three parts of a web link, U+E003 to U+E005 those of an e-mail link. withoutMarkers
    // and markupRemovedGivesTextBack use these numbers directly and have to change with them.
    const LinkConversionOracle::Forms markers = LinkConversionOracle::markerForms();
    return LinkForms{markers.webOpen, markers.webMiddle, markers.webClose,
                     markers.mailOpen, markers.mailMiddle, markers.mailClose};
}();

// Takes the marker links out of converted, keeping their shown copy. Checks
// on the way that every link is whole and that its target is its address
// with only the characters that could break the markup percent-encoded.
QString withoutMarkers(const QString &converted, QString *problem)
{
    // Walks the text once and copies what lies outside links. At an opening marker it finds the
    // middle and closing markers of the same kind, checks what is between them, adds the shown
    // copy and goes on after the close. On a problem it sets *problem and returns an empty text,
    // so the caller has to look at problem before comparing.
    QString text;
    qsizetype i = 0;
    while (i < converted.size()) {
        const char16_t c = converted.at(i).unicode();
        if (c != 0xE000 && c != 0xE003) {
            // Openings were handled by the condition before, so what is found here is a middle or
            // closing part with no link open.
            if (c >= 0xE000 && c <= 0xE005) {
                *problem = QStringLiteral("a stray link part at %1").arg(i);
                return {};
            }
            text += converted.at(i++);
            continue;
        }
        const bool web = c == 0xE000;
        const qsizetype middle = converted.indexOf(ch(web ? 0xE001 : 0xE004), i);
        // If no middle was found, this searches from -1, which Qt takes as the last character.
        // Whatever that gives, the check of middle below still reports the link.
        const qsizetype close = converted.indexOf(ch(web ? 0xE002 : 0xE005), middle);
        if (middle < 0 || close < 0) {
            *problem = QStringLiteral("a link at %1 is not closed").arg(i);
            return {};
        }
        const QString target = converted.sliced(i + 1, middle - i - 1);
        const QString shown = converted.sliced(middle + 1, close - middle - 1);
        QString decoded = target;
        for (const char *escape : {"%27", "%22", "%3C", "%3E", "%5C", "%5B", "%5D"})
            decoded.replace(QLatin1StringView(escape), QChar(QLatin1StringView(escape).sliced(1).toString().toUShort(nullptr, 16)));
        // An address that was typed with a "%" is left out of this comparison. A typed "%27" stays
        // "%27" in the target and would be decoded here to an apostrophe that the shown copy does
        // not have.
        if (decoded != shown && !shown.contains(u'%')) {
            *problem = QStringLiteral("target \"%1\" of \"%2\"").arg(escaped(target), escaped(shown));
            return {};
        }
        // The shown copy of a web address may hold quotes and backslashes, as typed; only its
        // target must be free of them. For an e-mail link both are checked, because its target is
        // not encoded. Space, CR and LF are in the list since they end an address and so cannot be
        // inside one.
        for (QChar bad : QStringView(u"'\"<>\\ \r\n")) {
            if (target.contains(bad) || (!web && shown.contains(bad))) {
                *problem = QStringLiteral("\"%1\" in the link \"%2\"").arg(bad).arg(escaped(target));
                return {};
            }
        }
        text += shown;
        i = close + 1;
    }
    return text;
}

// Pieces the generated texts are made of: schemes in several letter cases
// and near misses, e-mail parts, every kind of white space and punctuation
// that ends an address, brackets and quotes, the markup users write, other
// scripts, control characters and lone surrogates.
QStringList generatorPieces()
{
    return {
        QStringLiteral("http://"), QStringLiteral("HTTP://"), QStringLiteral("hTtP://"), QStringLiteral("https://"),
        QStringLiteral("HTTPS://"), QStringLiteral("http:/"), QStringLiteral("://"), QStringLiteral("ttp://"),
        QStringLiteral("www.example.com"), QStringLiteral("/viewtopic.php?t=1&p=2#p3"), QStringLiteral("/a/b.html"),
        QStringLiteral("x.example"), QStringLiteral("user"), QStringLiteral("@"), QStringLiteral("@"),
        QStringLiteral("me"), QStringLiteral("a.b"), QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("%"),
        QStringLiteral("+"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("\r"),
        QStringLiteral("\n"), QStringLiteral("\t"), ch(0x00A0), ch(0x2028), ch(0x3000), QStringLiteral("."),
        QStringLiteral(","), QStringLiteral("!"), QStringLiteral("?"), QStringLiteral(":"), QStringLiteral(";"),
        QStringLiteral("*"), QStringLiteral("~"), QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("("),
        QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("{"), QStringLiteral("}"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\\"), QStringLiteral("="), QStringLiteral("/"),
        QStringLiteral("[url="), QStringLiteral("[url]"), QStringLiteral("[/url]"), QStringLiteral("[URL="),
        QStringLiteral("[/URL]"), QStringLiteral("[email]"), QStringLiteral("[/email]"), QStringLiteral("[img]"),
        QStringLiteral("[/img]"), QStringLiteral("[link="), QStringLiteral("[/link]"), QStringLiteral("<a href='"),
        QStringLiteral("<a href=\""), QStringLiteral("</a>"), QStringLiteral("<b>"), QStringLiteral("<img src="),
        QStringLiteral("href="), QStringLiteral("src=\""), QStringLiteral("mailto:"), QStringLiteral("a"),
        QStringLiteral("Z"), QStringLiteral("7"), str("é"), str("中"), str("例え"), str("пример"), str("ß"),
        str("\xF0\x9F\x98\x80"), str("（"), str("）"), str("「"), str("」"), str("。"), str("“"), str("”"),
        str("…"), str("ｈttp://"), ch(0xD800), ch(0xDC00), ch(0), ch(0x01), ch(0x7F), ch(0x212A),
    };
}

// A row of text and expected result with the html forms: the reference
// and the conversion both give the expected result.
void checkHtmlConversion()
{
    // Reads the current row, so it can be called only from a test function whose data has the
    // columns "text" and "expected". A failed check returns from this helper and not from its
    // caller; the callers do nothing after it.
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The reference goes first: a failure marked "oracle: " means that the row or the reference is
    // wrong, and the conversion has not been looked at yet.
    const QString oracle = oracleWith(text, htmlForms, LinkSchemes::Http);
    QVERIFY2(oracle == expected, qPrintable(QStringLiteral("oracle: ") + difference(expected, oracle)));
    const QString actual = convertLinks(text, htmlForms);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
}

QString randomText(QRandomGenerator &random, const QStringList &pieces, int maxPieces)
{
    QString text;
    // bounded() leaves out its upper limit, so a limit of 60 gives 0 to 59 pieces, and the empty
    // text is among the cases.
    for (int k = random.bounded(maxPieces); k > 0; --k)
        text += pieces.at(random.bounded(pieces.size()));
    // About half of the texts get the ending of a sent message; the others may stop in the middle
    // of an address or a tag.
    if (random.bounded(2))
        text = outgoingText(text);
    return text;
}

} // namespace

// Qt Test calls the slots in the order they are declared. A slot whose name ends in _data fills
// the rows for the slot named without it, which then runs once for each row.
class TestLinkConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webAddresses_data();
    void webAddresses();
    void emailAddresses_data();
    void emailAddresses();
    void dialects_data();
    void dialects();
    void convertMessageChoosesTemplate_data();
    void convertMessageChoosesTemplate();
    void outgoingTextEndsWithTwoLineBreaks();
    void httpsAddresses_data();
    void httpsAddresses();
    void markupRemovedGivesTextBack();
    void matchesOracleOnGeneratedTexts_data();
    void matchesOracleOnGeneratedTexts();
    void largeInputsMatchOracle_data();
    void largeInputsMatchOracle();
    void manyCandidatesStayLinear_data();
    void manyCandidatesStayLinear();
};

// Each row: text, expected result with the html forms, https linked or not.
void TestLinkConversion::webAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Values go in by the order in which the columns were added, text first. Both are strings, so
    // swapping them would not be caught as a wrong type.
    const auto row = [](const char *name, const QString &text, const QString &expected) {
        QTest::newRow(name) << text << expected;
    };

    // Where an address ends: white space of any kind, "<", the end of the
    // text; the character that ended it stays where it was.
    row("followed by a space", u"see " + U + u" for details" + end2, u"see " + h(U) + u" for details" + end2);
    row("at the end of a line", u"see " + U + crlf + u"bye" + end2, u"see " + h(U) + crlf + u"bye" + end2);
    // A single LF or CR ends an address as the pair does, and neither is completed to a pair.
    row("lone LF and lone CR", U + u"\n" + U + u"\r", h(U) + u"\n" + h(U) + u"\r");
    row("tab", U + u"\tx", h(U) + u"\tx");
    row("no-break space", U + ch(0x00A0) + u"x", h(U) + ch(0x00A0) + u"x");
    row("line and paragraph separators", U + ch(0x2028) + U + ch(0x2029), h(U) + ch(0x2028) + h(U) + ch(0x2029));
    row("ideographic space", U + ch(0x3000) + u"x", h(U) + ch(0x3000) + u"x");
    row("end of the text", u"see " + U, u"see " + h(U));
    row("before a tag", U + u"<br>", h(U) + u"<br>");
    row("two addresses and a space", U + u" " + U + end2, h(U) + u" " + h(U) + end2);

    // Queries and fragments belong to the address, as thread addresses have
    // them.
    row("phpBB thread", u"http://forum.example/viewtopic.php?t=123 ok"_s,
        h(u"http://forum.example/viewtopic.php?t=123"_s) + u" ok");
    row("phpBB post in a thread", u"http://forum.example/viewtopic.php?f=2&t=123&start=20#p456"_s,
        h(u"http://forum.example/viewtopic.php?f=2&t=123&start=20#p456"_s));
    row("MyBB thread page", u"http://127.0.0.2/showthread.php?tid=1&page=2&pid=5#pid5"_s,
        h(u"http://127.0.0.2/showthread.php?tid=1&page=2&pid=5#pid5"_s));
    // The ";" and "#" inside stay, since punctuation is given back only from the end. The address
    // holds no "(", so its final ")" is one too many and goes back to the text.
    row("SMF topic", u"(http://smf.example/index.php?topic=42.15;msg99#msg99)"_s,
        u"("_s + h(u"http://smf.example/index.php?topic=42.15;msg99#msg99"_s) + u")");
    // Only "!" is given back. The "z" before it ends the search, so the comma and the bracket pair
    // further in are not looked at.
    row("vBulletin thread with a title", u"http://vb.example/showthread.php?1234-Foo-(bar),-baz!"_s,
        h(u"http://vb.example/showthread.php?1234-Foo-(bar),-baz"_s) + u"!");
    row("NodeBB topic", u"http://127.0.0.3/topic/2/test-topic/4?lang=en"_s,
        h(u"http://127.0.0.3/topic/2/test-topic/4?lang=en"_s));
    // The "?" counts as the end of a question although it could begin a query. The "/" before it
    // is no punctuation and stays in the address.
    row("port and empty query", u"http://x.example:8080/?"_s, h(u"http://x.example:8080/"_s) + u"?");

    // Punctuation that ends a sentence or a clause goes back to the text.
    row("comma", U + u", and", h(U) + u", and");
    row("sentence", u"Read " + U + u". Then", u"Read " + h(U) + u". Then");
    row("sentence at a line end", u"Read " + U + u"." + end2, u"Read " + h(U) + u"." + end2);
    row("exclamation and question marks", U + u"!? ok", h(U) + u"!? ok");
    // Punctuation is given back one character at a time until something else comes, so all three
    // periods of the "..." stay outside.
    row("colon, semicolon, ellipsis", U + u": " + U + u"; " + U + u"...", h(U) + u": " + h(U) + u"; " + h(U) + u"...");
    row("emphasis marks", u"*" + U + u"* _" + U + u"_ ~" + U + u"~", u"*" + h(U) + u"* _" + h(U) + u"_ ~" + h(U) + u"~");
    row("quotes", u"\"" + U + u"\" '" + U + u"'", u"\"" + h(U) + u"\" '" + h(U) + u"'");
    row("typographic quotes", str("“") + U + str("”"), str("“") + h(U) + str("”"));
    row("angle brackets", u"<" + U + u">", u"<" + h(U) + u">");
    row("periods inside stay", u"http://a.b.c/d.e.f."_s, h(u"http://a.b.c/d.e.f"_s) + u".");

    // A closing bracket goes back only when the address holds fewer of its
    // opening one.
    row("Wikipedia parenthesis", u"see http://en.wikipedia.org/wiki/Foo_(bar) now"_s,
        u"see "_s + h(u"http://en.wikipedia.org/wiki/Foo_(bar)"_s) + u" now");
    // The period goes first. Then ")" is the last character, with one "(" and one ")" in the
    // address, so it stays.
    row("parenthesis and sentence", u"http://en.wikipedia.org/wiki/Foo_(bar)."_s,
        h(u"http://en.wikipedia.org/wiki/Foo_(bar)"_s) + u".");
    row("in parentheses", u"(see http://x.example/a)"_s, u"(see "_s + h(u"http://x.example/a"_s) + u")");
    row("in parentheses, sentence", u"(http://x.example/a)."_s, u"("_s + h(u"http://x.example/a"_s) + u").");
    row("nested in parentheses", u"((http://x.example/(a)))"_s, u"(("_s + h(u"http://x.example/(a)"_s) + u"))");
    row("square brackets", u"[http://x.example/a]"_s, u"["_s + h(u"http://x.example/a"_s) + u"]");
    row("braces", u"{http://x.example/a}"_s, u"{"_s + h(u"http://x.example/a"_s) + u"}");
    // Full-width and corner brackets count as punctuation and are given back without comparing
    // their numbers, unlike the ASCII ones.
    row("full-width brackets", str("（http://x.example/a）。"), str("（") + h(u"http://x.example/a"_s) + str("）。"));
    row("corner brackets", str("「http://x.example/a」"), str("「") + h(u"http://x.example/a"_s) + str("」"));

    // Where an address starts.
    row("after a letter", u"xhttp://x.example/ ok"_s, u"xhttp://x.example/ ok"_s);
    row("after a digit", u"1http://x.example/"_s, u"1http://x.example/"_s);
    // A letter of any script directly before the scheme keeps it from being an address, so here it
    // stays text without a space or punctuation in between.
    row("after a letter of another script", str("見てhttp://x.example/"), str("見てhttp://x.example/"));
    row("after a colon", u"link:http://x.example/"_s, u"link:"_s + h(u"http://x.example/"_s));
    // A "|" is neither white space nor punctuation that is given back. The second scheme is
    // therefore part of the first address, and the result is one link.
    row("after > and |", u">http://x.example/|http://y.example/"_s,
        u">"_s + h(u"http://x.example/|http://y.example/"_s));
    row("after a pipe and a space", u"a|http://x.example/ b"_s, u"a|"_s + h(u"http://x.example/"_s) + u" b");
    row("scheme alone", u"go http:// now http://"_s, u"go http:// now http://"_s);
    // Giving back the periods leaves nothing after the scheme, which makes this the same case as
    // the scheme alone.
    row("scheme and punctuation only", u"http://... ok"_s, u"http://... ok"_s);
    row("capital scheme keeps its case", u"HTTP://WWW.EXAMPLE.COM/X now"_s, h(u"HTTP://WWW.EXAMPLE.COM/X"_s) + u" now");
    row("full-width h is no scheme", str("ｈttp://x y"), str("ｈttp://x y"));

    // Markup the user wrote is left as typed.
    row("BBCode link with a target", u"[url=http://a.example/x]here[/url] and " + U,
        u"[url=http://a.example/x]here[/url] and " + h(U));
    row("BBCode link, capitals", u"[URL]http://a.example/x[/URL]"_s, u"[URL]http://a.example/x[/URL]"_s);
    row("BBCode image", u"[img]http://a.example/x.png[/img]"_s, u"[img]http://a.example/x.png[/img]"_s);
    row("BBCode e-mail", u"[email]me@a.example[/email]"_s, u"[email]me@a.example[/email]"_s);
    row("ezboard link", u"[link=http://a.example/]a[/link]"_s, u"[link=http://a.example/]a[/link]"_s);
    // With no "[/url]" further on, only the opening tag is kept as typed, up to its "]". The text
    // after it is converted as usual.
    row("BBCode opening tag alone", u"[url=http://a.example/] see " + U, u"[url=http://a.example/] see " + h(U));
    // The "]" comes after a line break, so this is no tag at all. The "[url=" is plain text and
    // the address in it becomes a link.
    row("BBCode opening tag not closed on its line", u"[url=http://a.example/ see " + U + u"\r\n]",
        u"[url="_s + h(u"http://a.example/"_s) + u" see " + h(U) + u"\r\n]");
    row("Markdown link", u"[the page](http://a.example/x) and " + U, u"[the page](http://a.example/x) and " + h(U));
    // The text and the target are passed over as one piece, so neither copy of the address is
    // converted. Reading would otherwise put a link inside the user's link.
    row("Markdown link with the address as its text", u"[http://a.example/](http://a.example/)."_s,
        u"[http://a.example/](http://a.example/)."_s);
    row("Markdown image", u"![logo](http://a.example/l.png)"_s, u"![logo](http://a.example/l.png)"_s);
    row("brackets then a space are no Markdown link", u"[see] (http://a.example/)"_s,
        u"[see] ("_s + h(u"http://a.example/"_s) + u")");
    // An anchor is passed over up to its "</a>", the shown address included. Other tags, as in the
    // next row, protect only what is between "<" and ">".
    row("HTML link", u"<a href=\"http://a.example/\">http://a.example/</a> " + U,
        u"<a href=\"http://a.example/\">http://a.example/</a> " + h(U));
    row("HTML image", u"<img src='http://a.example/x.png'> " + U, u"<img src='http://a.example/x.png'> " + h(U));
    // The name and "=" directly before the address, with or without a quote, are enough to leave
    // it alone, even where no "<" opened a tag.
    row("href outside a tag", u"href=\"http://a.example/\" src=http://b.example/"_s,
        u"href=\"http://a.example/\" src=http://b.example/"_s);
    row("HTML tags around", u"<b>" + U + u"</b>", u"<b>" + h(U) + u"</b>");
    // "<b" and a space look like the start of a tag, but no ">" follows, so the "<" is ordinary
    // text.
    row("a comparison is no tag", u"if a<b then " + U, u"if a<b then " + h(U));
    row("a tag does not cross a line", u"<b " + U + crlf + u">", u"<b " + h(U) + crlf + u">");

    // The link target cannot break the markup; the shown copy is as typed.
    row("apostrophe in the path", u"http://x.example/it's ok"_s,
        h(u"http://x.example/it%27s"_s, u"http://x.example/it's"_s) + u" ok");
    // A ">" does not end an address, only "<" does. It stays inside here because a letter follows,
    // and it is encoded in the target along with the quote and the backslash.
    row("quote, backslash, >", u"http://x.example/a\"b\\c>d"_s,
        h(u"http://x.example/a%22b%5Cc%3Ed"_s, u"http://x.example/a\"b\\c>d"_s));
    // Square brackets are encoded only after the first "/", "?" or "#" behind the scheme. The next
    // row needs that limit: an IPv6 host is written in brackets and would not work with them
    // encoded.
    row("brackets in the query", u"http://x.example/?a[]=1"_s,
        h(u"http://x.example/?a%5B%5D=1"_s, u"http://x.example/?a[]=1"_s));
    row("IPv6 host keeps its brackets", u"http://[::1]:8080/x"_s, h(u"http://[::1]:8080/x"_s));

    // Other scripts.
    row("Cyrillic text and host", str("Смотрите http://пример.рф/страница, спасибо"),
        str("Смотрите ") + h(str("http://пример.рф/страница")) + str(", спасибо"));
    row("Japanese host and path", str("http://例え.jp/ü?x=1 です"), h(str("http://例え.jp/ü?x=1")) + str(" です"));
    row("emoji after", U + str(" \xF0\x9F\x98\x80"), h(U) + str(" \xF0\x9F\x98\x80"));

    // Characters outside the usual stay ordinary.
    row("NUL and control characters", u"http://a" + ch(0) + u"b" + ch(1) + u" d", h(u"http://a" + ch(0) + u"b" + ch(1)) + u" d");
    // The half pair is neither white space nor a letter: it stays in the address at the end of "a"
    // and is copied to the result without being replaced.
    row("lone surrogates", u"x http://a" + ch(0xD800) + u"b " + ch(0xDC00),
        u"x " + h(u"http://a" + ch(0xD800) + u"b") + u" " + ch(0xDC00));
    // The text is null here, and comparing strings with == treats null and empty as equal.
    row("empty", QString(), QString());
}

void TestLinkConversion::webAddresses()
{
    checkHtmlConversion();
}

void TestLinkConversion::emailAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &text, const QString &expected) {
        QTest::newRow(name) << text << expected;
    };
    row("followed by a space", u"mail " + A + u" now" + end2, u"mail " + m(A) + u" now" + end2);
    row("at a line end", u"write" + crlf + A + end2, u"write" + crlf + m(A) + end2);
    row("sentence", u"Write to " + A + u".", u"Write to " + m(A) + u".");
    row("in parentheses", u"(" + A + u")", u"(" + m(A) + u")");
    row("in angle brackets", u"<" + A + u">", u"<" + m(A) + u">");
    row("label before a colon", u"mail:me@x.example"_s, u"mail:"_s + m(u"me@x.example"_s));
    // The ":" is no character of a local part, so the typed "mailto:" stays in front as text and
    // the link's target gets its own.
    row("mailto written by hand", u"mailto:me@x.example"_s, u"mailto:"_s + m(u"me@x.example"_s));
    row("the usual local-part characters", u"a.b+c_d%e-f@sub.x-y.example"_s, m(u"a.b+c_d%e-f@sub.x-y.example"_s));
    row("several", u"a@b.example c@d.example,e@f.example"_s,
        m(u"a@b.example"_s) + u" " + m(u"c@d.example"_s) + u"," + m(u"e@f.example"_s));
    // Periods at the start of the local part, and periods and hyphens at the end of the domain,
    // are left outside the link and keep their place in the text.
    row("leading period", u"...me@x.example"_s, u"..."_s + m(u"me@x.example"_s));
    row("trailing hyphen and periods", u"me@x.example-.."_s, m(u"me@x.example"_s) + u"-..");
    row("domain without a dot", u"me@localhost ok"_s, u"me@localhost ok"_s);
    row("domain starting with a dot", u"me@.example"_s, u"me@.example"_s);
    row("no local part", u"@x.example @ x"_s, u"@x.example @ x"_s);
    // The first address takes "b.example" as its domain. The second "@" may not reach back into
    // that link, has no local part left and stays text.
    row("twice @", u"a@b.example@c.example"_s, m(u"a@b.example"_s) + u"@c.example");
    row("other scripts", str("名前@例え.jp です"), m(str("名前@例え.jp")) + str(" です"));

    // An "@" of a web address is the web address's.
    row("user name in a web address", u"http://user@host.example/ ok"_s, h(u"http://user@host.example/"_s) + u" ok");
    row("@ in a path", u"http://social.example/@name, hi"_s, h(u"http://social.example/@name"_s) + u", hi");
    // The web address is taken whole from its scheme on, so the "@" inside it is not reached as
    // the start of an e-mail address.
    row("e-mail in a query", u"http://x.example/?to=a@b.example"_s, h(u"http://x.example/?to=a@b.example"_s));
    row("e-mail right after a link", U + u" " + A, h(U) + u" " + m(A));
    row("e-mail in the user's link", u"<a href='mailto:a@b.example'>a@b.example</a>"_s,
        u"<a href='mailto:a@b.example'>a@b.example</a>"_s);
}

void TestLinkConversion::emailAddresses()
{
    checkHtmlConversion();
}

// The message that failed on real forums, in each built-in dialect and in
// today's four-part form of a custom template.
void TestLinkConversion::dialects_data()
{
    // An empty list stands for a built-in template, which dialects() looks up by the name of the
    // row. The rows html, ubb and ezboard therefore cannot be renamed freely.
    QTest::addColumn<QStringList>("parts"); // LinkOpen01, LinkOpen02, LinkClose01, MailCall01
    QTest::addColumn<QString>("expected");

    const QString web = QStringLiteral("http://example.com/forum/page.html");
    const QString mail = QStringLiteral("poster@example.org");
    QTest::newRow("html") << QStringList() << u"see <a href='"_s + web + u"'>" + web + u"</a> for details\r\n"
            + u"mail <a href='mailto:" + mail + u"'>" + mail + u"</a>\r\n\r\n";
    QTest::newRow("ubb") << QStringList() << u"see [url="_s + web + u"]" + web + u"[/url] for details\r\n"
            + u"mail [email=" + mail + u"]" + mail + u"[/email]\r\n\r\n";
    QTest::newRow("ezboard") << QStringList() << u"see [link="_s + web + u"]" + web + u"[/link] for details\r\n"
            + u"mail [link=mailto:" + mail + u"]" + mail + u"[/link]\r\n\r\n";
    QTest::newRow("four parts") << QStringList{u"("_s, u"|"_s, u")"_s, u"mail:"_s}
                                << u"see ("_s + web + u"|" + web + u") for details\r\n" + u"mail (mail:" + mail
            + u"|" + mail + u")\r\n\r\n";
    // Four empty parts are not an empty list, so this row takes the four-part way. Nothing is
    // written between target and shown copy, and the address appears twice.
    QTest::newRow("empty parts") << QStringList{QString(), QString(), QString(), QString()}
                                 << u"see "_s + web + web + u" for details\r\nmail " + mail + mail + u"\r\n\r\n";
}

void TestLinkConversion::dialects()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);
    const QString text = outgoingText(QStringLiteral("see http://example.com/forum/page.html for details\r\n"
                                                     "mail poster@example.org"));
    QString actual;
    LinkForms forms;
    if (parts.isEmpty()) {
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        actual = convertMessage(text, name, defaultTemplateTable());
        // Each row but html and ubb ends up with the ezboard forms, so a further built-in dialect
        // needs a case of its own here.
        forms = name == u"html" ? htmlForms : name == u"ubb" ? ubbForms : ezForms;
    } else {
        actual = convertLinks(text, parts.at(0), parts.at(1), parts.at(2), parts.at(3));
        forms = linkFormsOf(parts.at(0), parts.at(1), parts.at(2), parts.at(3));
    }
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
    // The reference gets the same forms, which also checks that linkFormsOf builds from the parts
    // what the conversion used.
    QCOMPARE(oracleWith(text, forms, LinkSchemes::Http), expected);
}

void TestLinkConversion::convertMessageChoosesTemplate_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("expected");

    // The text of every row is outgoingText("see " U " or " A).
    const QString html = u"see " + h(U) + u" or " + m(A) + end2;
    const QString unchanged = u"see " + U + u" or " + A + end2;

    QTest::newRow("text") << u"defaults"_s << u"text"_s << unchanged;
    QTest::newRow("html") << u"defaults"_s << u"html"_s << html;
    QTest::newRow("ubb") << u"defaults"_s << u"ubb"_s
                         << u"see [url=" + U + u"]" + U + u"[/url] or [email=" + A + u"]" + A + u"[/email]" + end2;
    QTest::newRow("ezboard") << u"defaults"_s << u"ezboard"_s
                             << u"see [link=" + U + u"]" + U + u"[/link] or [link=mailto:" + A + u"]" + A
            + u"[/link]" + end2;
    QTest::newRow("key prefix is not a name") << u"defaults"_s << u"ez"_s << unchanged;
    QTest::newRow("letter case matters") << u"defaults"_s << u"HTML"_s << unchanged;
    QTest::newRow("trailing space matters") << u"defaults"_s << u"html "_s << unchanged;
    QTest::newRow("unknown typed name") << u"defaults"_s << u"bbcode"_s << unchanged;
    // A first run's custom slots have empty names and parts: free slots,
    // which an empty selector text (a typed name restored as -1) never picks.
    QTest::newRow("empty selector, free custom slots") << u"defaults"_s << QString() << unchanged;
    // With no unnamed slot left, the empty selector has nothing it could match by accident; the
    // result has to be the same as with free slots.
    QTest::newRow("empty selector, every slot named") << u"allNamed"_s << QString() << unchanged;
    // A template the user named but left without parts writes each address
    // twice, as asked.
    QTest::newRow("named template with empty parts")
        << u"namedEmptyParts"_s << u"bare"_s << u"see " + U + U + u" or " + A + A + end2;
    // Slots 3 and 5 share the name and differ in their brackets, so "(" in the result shows that
    // the lower slot was taken.
    QTest::newRow("first of two equal names")
        << u"duplicates"_s << u"mine"_s << u"see (" + U + u":" + U + u") or (" + A + u":" + A + u")" + end2;
    QTest::newRow("built-in slot before a custom namesake") << u"duplicates"_s << u"html"_s << html;
    // "text" means no conversion only as long as no slot has that name; slots are matched first.
    QTest::newRow("a slot named text converts \"text\"")
        << u"textNamed"_s << u"text"_s << u"see {" + U + u"|" + U + u"} or {mail:" + A + u"|" + A + u"}" + end2;
    // This template has e-mail parts of its own. They are used as they stand, with "mailto:"
    // written in the middle part and the mail call left empty.
    QTest::newRow("a custom e-mail form")
        << u"ownMailForm"_s << u"md"_s << u"see [" + U + u"](" + U + u") or [" + A + u"](mailto:" + A + u")" + end2;
}

void TestLinkConversion::convertMessageChoosesTemplate()
{
    QFETCH(QString, tableName);
    QFETCH(QString, selector);
    QFETCH(QString, expected);

    TemplateTable table = defaultTemplateTable();
    if (tableName == u"allNamed") {
        // Custom slots start at 3, after the three built-in dialects, so those keep their names
        // and parts.
        for (int slot = 3; slot < templateSlotCount; ++slot)
            table[size_t(slot)] = {u"c%1"_s.arg(slot), u"#"_s, u"#"_s, u"#"_s, u"#"_s};
    } else if (tableName == u"duplicates") {
        table[3] = {u"mine"_s, u"("_s, u":"_s, u")"_s, QString()};
        table[5] = {u"mine"_s, u"<"_s, u"|"_s, u">"_s, QString()};
        table[6] = {u"html"_s, u"X"_s, u"Y"_s, u"Z"_s, QString()};
    } else if (tableName == u"namedEmptyParts") {
        table[4].Name = u"bare"_s;
    } else if (tableName == u"textNamed") {
        table[4] = {u"text"_s, u"{"_s, u"|"_s, u"}"_s, u"mail:"_s};
    } else if (tableName == u"ownMailForm") {
        table[3] = {u"md"_s, u"["_s, u"]("_s, u")"_s, QString(), u"["_s, u"](mailto:"_s, u")"_s};
    }

    const QString text = outgoingText(u"see " + U + u" or " + A);
    const QString actual = convertMessage(text, selector, table);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));

    // Without a table argument the process-wide one is used.
    templateTable() = table;
    QCOMPARE(convertMessage(text, selector), expected);
    // Leaves an empty table behind and not the default one. A test added later that uses the
    // process-wide table has to fill it first.
    templateTable() = TemplateTable{};
}

void TestLinkConversion::outgoingTextEndsWithTwoLineBreaks()
{
    QCOMPARE(outgoingText(QString()), u"\r\n\r\n"_s);
    // Nothing is trimmed or merged: the inner line break and the space at the end stay, and the
    // two line breaks are added after them.
    QCOMPARE(outgoingText(u"a\r\nb "_s), u"a\r\nb \r\n\r\n"_s);
    // An empty body previews as its two line breaks, whatever the dialect.
    QCOMPARE(convertMessage(outgoingText(QString()), u"html"_s, defaultTemplateTable()), u"\r\n\r\n"_s);
}

void TestLinkConversion::httpsAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<QString>("ticked");

    const QString S = u"https://www.example.com/page"_s;
    QTest::newRow("https address") << u"see " + S + u", ok" << u"see " + S + u", ok" << u"see " + h(S) + u", ok";
    QTest::newRow("prefix in capitals, at a line end")
        << u"HTTPS://x.example"_s + end2 << u"HTTPS://x.example"_s + end2 << h(u"HTTPS://x.example"_s) + end2;
    QTest::newRow("both schemes") << S + u" " + U << S + u" " + h(U) << h(S) + u" " + h(U);
    QTest::newRow("scheme alone") << u"https:// x"_s << u"https:// x"_s << u"https:// x"_s;
    QTest::newRow("near misses stay text") << u"httpss://a https:/b shttps://c"_s << u"httpss://a https:/b shttps://c"_s
                                           << u"httpss://a https:/b shttps://c"_s;
    // An https address left alone is still a web address: nothing in it is
    // taken for an e-mail address.
    QTest::newRow("profile path") << u"https://social.example/@me@social.example"_s
                                  << u"https://social.example/@me@social.example"_s
                                  << h(u"https://social.example/@me@social.example"_s);
}

// Cleared, "https://" addresses are left as they are; ticked, they are linked
// like "http://" ones. Both settings agree with the reference.
void TestLinkConversion::httpsAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, cleared);
    QFETCH(QString, ticked);
    for (const auto &[schemes, expected] :
         {std::pair{LinkSchemes::Http, cleared}, std::pair{LinkSchemes::HttpAndHttps, ticked}}) {
        // As in checkHtmlConversion, the reference is checked before the conversion, here once for
        // each setting of the row.
        const QString oracle = oracleWith(text, htmlForms, schemes);
        QVERIFY2(oracle == expected, qPrintable(QStringLiteral("oracle: ") + difference(expected, oracle)));
        const QString actual = convertLinks(text, htmlForms, schemes);
        QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
    }
}

// Taking away the markup the conversion added gives back the text as typed,
// character for character, line ends included.
void TestLinkConversion::markupRemovedGivesTextBack()
{
    // A fixed seed gives the same texts in each run, so the round number in a message is enough to
    // find a failure again.
    QRandomGenerator random(20270104);
    const QStringList pieces = generatorPieces();
    int links = 0;
    for (int round = 0; round < 6000; ++round) {
        const QString text = randomText(random, pieces, 60);
        const LinkSchemes schemes = random.bounded(2) ? LinkSchemes::HttpAndHttps : LinkSchemes::Http;
        QList<LinkSpan> spans;
        const QString converted = convertLinks(text, markerForms, schemes, &spans);
        QString problem;
        const QString back = withoutMarkers(converted, &problem);
        // The problem is checked before the places are compared: after it, every opening marker is
        // known to have its closing one, which the search for the places below relies on. With at
        // most 59 pieces of up to 25 characters, a text stays well under the limit of 4000 and is
        // printed whole.
        QVERIFY2(problem.isEmpty(), qPrintable(problem + u"\ntext \"" + escaped(text, 4000) + u"\""));
        // The places the conversion gives for its links are those of the
        // marker links, from opening to closing part.
        QList<LinkSpan> markerSpans;
        for (qsizetype i = 0; i < converted.size(); ++i) {
            const char16_t c = converted.at(i).unicode();
            // A place is the start and the length, both marker parts included: an opening at 4 and
            // its closing at 30 give {4, 27}.
            if (c == 0xE000 || c == 0xE003)
                markerSpans.append({i, converted.indexOf(ch(c == 0xE000 ? 0xE002 : 0xE005), i) + 1 - i});
        }
        QVERIFY2(spans == markerSpans, qPrintable(u"round "_s + QString::number(round) + u": "_s
                                                  + QString::number(spans.size()) + u" places for "_s
                                                  + QString::number(markerSpans.size()) + u" links"_s));
        QVERIFY2(back == text, qPrintable(u"round "_s + QString::number(round) + u"\ntext \"" + escaped(text, 4000)
                                          + u"\"\n" + difference(text, back)));
        // Counts middle parts, of which each link has exactly one, web and e-mail links alike.
        links += int(converted.count(ch(0xE001)) + converted.count(ch(0xE004)));
    }
    // The texts hold links to take away, not only plain text.
    QVERIFY2(links > 1000, qPrintable(QString::number(links)));
}

void TestLinkConversion::matchesOracleOnGeneratedTexts_data()
{
    QTest::addColumn<quint32>("seed");
    // One row per seed: a failing one can be run alone by giving Qt Test the function and the row
    // name.
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestLinkConversion::matchesOracleOnGeneratedTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList pieces = generatorPieces();
    const QStringList partChoices{QString(), QString(), u"<a href='"_s, u"'>"_s, u"</a>"_s, u"mailto:"_s,
                                  u"@"_s, u" "_s, u"\r\n"_s, u"x@y.z"_s, u"http://"_s, u"["_s, u"."_s, str("中")};
    const auto randomPart = [&] {
        QString part;
        for (int k = random.bounded(3); k > 0; --k)
            part += partChoices.at(random.bounded(partChoices.size()));
        return part;
    };

    for (int round = 0; round < 400; ++round) {
        const QString text = randomText(random, pieces, 80);
        LinkForms forms;
        switch (random.bounded(4)) {
        case 0: forms = htmlForms; break;
        case 1: forms = ubbForms; break;
        // Leaves all six parts empty, so that addresses are written twice with nothing around
        // them.
        case 2: break;
        default:
            // Values in braces are evaluated from left to right, so the parts are drawn in a fixed
            // order and a seed gives the same forms with any compiler. Function arguments have no
            // such order.
            forms = {randomPart(), randomPart(), randomPart(), randomPart(), randomPart(), randomPart()};
            break;
        }
        const LinkSchemes schemes = random.bounded(2) ? LinkSchemes::HttpAndHttps : LinkSchemes::Http;
        const QString expected = oracleWith(text, forms, schemes);
        const QString actual = convertLinks(text, forms, schemes);
        QVERIFY2(actual == expected, qPrintable(u"seed %1, round %2\ntext \"%3\"\n%4"_s.arg(seed).arg(round).arg(
                                         escaped(text, 4000), difference(expected, actual))));
    }
}

void TestLinkConversion::largeInputsMatchOracle_data()
{
    QTest::addColumn<QString>("text");

    // No white space in between, so all of it is one address of 700,000 characters. In the next
    // row the same schemes each stand alone and none becomes a link.
    QTest::newRow("http:// 100,000 times") << u"http://"_s.repeated(100000);
    QTest::newRow("http:// and a space 100,000 times, outgoing") << outgoingText(u"http:// "_s.repeated(100000));
    QTest::newRow("@ 100,000 times") << u"@"_s.repeated(100000);

    // A quarter million control characters with addresses every 4096.
    QString controls;
    // 9, 11 and 12 are white space, the others are not, so the long runs both end and continue
    // words. The addresses put in every 4096 units, 64 of each kind, come after a 127, which does
    // not keep a scheme from starting an address.
    const char16_t controlUnits[] = {0, 1, 9, 11, 12, 27, 31, 127};
    for (int k = 0; k < 262144; ++k) {
        if (k % 4096 == 0)
            controls += u"http://a" + ch(0) + u", x" + ch(1) + u" me@y.example ";
        controls += QChar(controlUnits[k % 8]);
    }
    QTest::newRow("NUL and control characters") << controls;

    QString unicode;
    // Changing the letter case can make "İ" and "ß" longer. A search in a case-changed copy would
    // find later addresses at shifted positions, and the results would then differ from the
    // reference.
    const QString words = str("İß中\xF0\x9F\x98\x80 пример ") + ch(0xD800) + u" (";
    while (unicode.size() < 262144) {
        unicode += words.repeated(200);
        unicode += str("http://例え.jp/ü?x=1) mail:名前@例え.jp [url=http://a.example/]a[/url] <b>x</b>\r\n");
    }
    QTest::newRow("non-ASCII text") << outgoingText(unicode);
}

void TestLinkConversion::largeInputsMatchOracle()
{
    QFETCH(QString, text);

    QElapsedTimer timer;
    timer.start();
    const QString actual = convertLinks(text, htmlForms);
    const qint64 elapsed = timer.elapsed();
    // Only the conversion is timed. The reference runs after the clock was read, as it is slow on
    // purpose.
    QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));

    const QString expected = oracleWith(text, htmlForms, LinkSchemes::Http);
    QVERIFY2(actual == expected, qPrintable(difference(expected, actual)));
}

void TestLinkConversion::manyCandidatesStayLinear_data()
{
    QTest::addColumn<QString>("unit");
    // Holds what one unit becomes. The unit has to convert the same wherever it stands, because
    // the expected text is simply this one repeated; a separator such as the space or the comma
    // sees to that where the unit is an address.
    QTest::addColumn<QString>("convertedUnit");

    QTest::newRow("address and a space") << u"http://a.b "_s << h(u"http://a.b"_s) + u" ";
    QTest::newRow("e-mail and a comma") << u"a@b.c,"_s << m(u"a@b.c"_s) + u",";
    // In a row of these each "@" has a local part and a domain, "a" on both sides, but a domain
    // without a dot is no address.
    QTest::newRow("@ and a letter") << u"@a"_s << u"@a"_s;
    QTest::newRow("local parts without a domain") << u"aaaa@"_s << u"aaaa@"_s;
    QTest::newRow("BBCode tags never closed") << u"[url="_s << u"[url="_s;
    // No "[/url]" comes anywhere, so a search to the end of the text from every tag would take
    // time that grows with the square of the count. The anchors without "</a>" below put the same
    // question for HTML.
    QTest::newRow("BBCode opening tags") << u"[url]"_s << u"[url]"_s;
    QTest::newRow("HTML tags never closed") << u"<a "_s << u"<a "_s;
    QTest::newRow("anchors never closed") << u"<a>"_s << u"<a>"_s;
    QTest::newRow("opening brackets in an address") << u"(((("_s << u"(((("_s;
    // The target of each unit runs into the "[" of the next, or the end of the text for the last,
    // so none of them is a link.
    QTest::newRow("Markdown links never closed") << u"[a](b"_s << u"[a](b"_s;
    QTest::newRow("BBCode tags then Markdown openings") << u"[url=]("_s << u"[url=]("_s;
}

// The reference is too slow for a hundred thousand candidates: it checks the
// shape on small counts, and the large count is checked against that shape
// and a time limit.
void TestLinkConversion::manyCandidatesStayLinear()
{
    QFETCH(QString, unit);
    QFETCH(QString, convertedUnit);

    // Two and three units show whether neighbours affect each other, 200 is the most the reference
    // is asked to do, and 100,000 is for the time limit.
    for (int count : {2, 3, 200, 100000}) {
        const QString text = unit.repeated(count);
        const QString expected = convertedUnit.repeated(count);
        if (count <= 200) {
            const QString oracle = oracleWith(text, htmlForms, LinkSchemes::Http);
            QVERIFY2(oracle == expected,
                     qPrintable(QStringLiteral("oracle, %1 units: ").arg(count) + difference(expected, oracle)));
        }
        QElapsedTimer timer;
        timer.start();
        const QString actual = convertLinks(text, htmlForms);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1 units: ").arg(count) + difference(expected, actual)));
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("%1 units took %2 ms").arg(count).arg(elapsed)));
    }
    // One long address full of brackets is one link, found in linear time.
    const QString longAddress = u"http://x.example/"_s + unit.repeated(100000);
    QElapsedTimer timer;
    timer.start();
    const QString converted = convertLinks(longAddress + u" end", htmlForms);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    // The space ends the address, so the word after it has to come through unchanged and outside
    // any link.
    QVERIFY(converted.endsWith(u" end"));
}

QUORVANT_TEST_GUILESS_MAIN(TestLinkConversion)
#include "test_link_conversion.moc"
