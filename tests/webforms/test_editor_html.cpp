#include "TestMain.h"

#include "formatting/LinkConversion.h"
#include "webforms/EditorHtml.h"

// The converted message as HTML for a rich-text editor.
class TestEditorHtml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLikePreview_data();
    void readsLikePreview();
    void onlyTheConversionsLinksAreLinks_data();
    void onlyTheConversionsLinksAreLinks();
};

namespace {

// A converted text written with its links marked: what lies between "⟦" and
// "⟧" is a link the conversion wrote. Gives the text without the marks and
// the places of the links.
std::pair<QString, QList<LinkSpan>> marked(const char *utf8)
{
    const QString withMarks = QString::fromUtf8(utf8);
    QString text;
    QList<LinkSpan> links;
    for (const QChar c : withMarks) {
        if (c == u'\u27E6')
            links.append({text.size(), 0});
        else if (c == u'\u27E7')
            links.last().length = text.size() - links.last().start;
        else
            text += c;
    }
    return {text, links};
}

} // namespace

void TestEditorHtml::readsLikePreview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<LinkSpan>>("links");
    QTest::addColumn<QString>("html");
    auto row = [](const char *name, const char *text, const char *html) {
        const auto [plain, links] = marked(text);
        QTest::newRow(name) << plain << links << QString::fromUtf8(html);
    };
    row("one line", "Hello folks\r\n\r\n", "<p>Hello folks</p>");
    row("empty line kept, trailing ones dropped", "a\r\n\r\nb\r\n\r\n", "<p>a<br><br>b</p>");
    // A lone LF ends a line too.
    row("link ending a line", "see ⟦<a href='http://a.example/'>http://a.example/</a>⟧\nbye\r\n\r\n",
        "<p>see <a href=\"http://a.example/\">http://a.example/</a><br>bye</p>");
    row("lone CR", "a\rb", "<p>a<br>b</p>");
    row("LF CR is two line breaks", "a\n\rb", "<p>a<br><br>b</p>");
    // Spaces around the target are dropped; those of the text are kept.
    row("space inside the link", "see ⟦<a href='http://a.example/ '>http://a.example/ </a>⟧now",
        "<p>see <a href=\"http://a.example/\">http://a.example/ </a>now</p>");
    row("mail link", "⟦<a href='mailto:me@a.example'>me@a.example</a>⟧",
        "<p><a href=\"mailto:me@a.example\">me@a.example</a></p>");
    row("template with other attributes",
        "⟦<A target=\"_blank\" HREF=\"http://a.example/\" class=x>http://a.example/</A >⟧",
        "<p><a href=\"http://a.example/\">http://a.example/</a></p>");
    // A template's markup around its <a> element is text, as any other.
    row("template with markup around the link", "⟦<b><a href='http://a.example/'>http://a.example/</a></b>⟧",
        "<p>&lt;b&gt;<a href=\"http://a.example/\">http://a.example/</a>&lt;/b&gt;</p>");
    row("markup the user wrote is text", "<b>not bold</b> & \"quoted\" <a name=x>",
        "<p>&lt;b&gt;not bold&lt;/b&gt; &amp; &quot;quoted&quot; &lt;a name=x&gt;</p>");
    row("address with markup characters",
        "⟦<a href='http://a.example/x&y\"z<'>http://a.example/x&y\"z<</a>⟧",
        "<p><a href=\"http://a.example/x&amp;y&quot;z&lt;\">http://a.example/x&amp;y&quot;z&lt;</a></p>");
    row("link never closed", "⟦<a href='http://a.example/'>http://a.example/⟧",
        "<p>&lt;a href='http://a.example/'&gt;http://a.example/</p>");
    row("runs of spaces", "  two  spaces ", "<p>&nbsp;&nbsp;two &nbsp;spaces&nbsp;</p>");
    row("space at the end of a link that ends the line", "⟦<a href='http://a.example/ '>http://a.example/ </a>⟧",
        "<p><a href=\"http://a.example/\">http://a.example/&nbsp;</a></p>");
    // Only web and mail links become links, even where a template wrote
    // them: a page's editor would run anything else when the reader clicks it.
    row("script link stays text", "⟦<a href='javascript:alert(1)'>click</a>⟧",
        "<p>&lt;a href='javascript:alert(1)'&gt;click&lt;/a&gt;</p>");
    row("data and file links stay text", "⟦<a href='data:text/html,x'>a</a>⟧ ⟦<a href='file:///etc/passwd'>b</a>⟧",
        "<p>&lt;a href='data:text/html,x'&gt;a&lt;/a&gt; &lt;a href='file:///etc/passwd'&gt;b&lt;/a&gt;</p>");
    row("scheme in capitals", "⟦<a href='HTTPS://a.example/'>a</a>⟧ ⟦<a href=' MAILTO:me@a.example'>me</a>⟧",
        "<p><a href=\"HTTPS://a.example/\">a</a> <a href=\"MAILTO:me@a.example\">me</a></p>");
    // Links the user typed are text, whatever their target.
    row("the user's web link stays text", "<a href=http://evil.example/>here</a> and <a href='https://b.example/'>b</a>",
        "<p>&lt;a href=http://evil.example/&gt;here&lt;/a&gt; and &lt;a href='https://b.example/'&gt;b&lt;/a&gt;</p>");
    row("the user's link around the conversion's",
        "<a href=\"javascript:alert(1)\">x ⟦<a href='http://a.example/'>http://a.example/</a>⟧",
        "<p>&lt;a href=&quot;javascript:alert(1)&quot;&gt;x <a href=\"http://a.example/\">http://a.example/</a></p>");
    row("the user's link right after the conversion's",
        "⟦<a href='http://a.example/'>http://a.example/</a>⟧<a href='http://evil.example/'>b</a>",
        "<p><a href=\"http://a.example/\">http://a.example/</a>&lt;a href='http://evil.example/'&gt;b&lt;/a&gt;</p>");
    // A template that puts a line break into its link: the pieces on each
    // line are read on their own.
    row("link over two lines", "⟦<a href='http://a.example/'>\r\nhttp://a.example/</a>⟧ end",
        "<p>&lt;a href='http://a.example/'&gt;<br>http://a.example/&lt;/a&gt; end</p>");
    row("BBCode stays text", "⟦[url=http://a.example/]http://a.example/[/url]⟧",
        "<p>[url=http://a.example/]http://a.example/[/url]</p>");
    row("non-ASCII", "Grüße – 日本語 😀", "<p>Grüße – 日本語 😀</p>");
    row("empty", "", "");
    row("only line breaks", "\r\n\r\n", "");
}

void TestEditorHtml::readsLikePreview()
{
    QFETCH(QString, text);
    QFETCH(QList<LinkSpan>, links);
    QFETCH(QString, html);
    QCOMPARE(messageAsEditorHtml(text, links), html);
}

void TestEditorHtml::onlyTheConversionsLinksAreLinks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("html");
    auto row = [](const char *name, const char *body, const char *html) {
        QTest::newRow(name) << QString::fromUtf8(body) << QString::fromUtf8(html);
    };
    row("typed links beside converted ones",
        "<a href=\"javascript:alert(document.cookie)\">prize</a> <A HREF=http://evil.example/>see</A> "
        "http://a.example/ me@a.example",
        "<p>&lt;a href=&quot;javascript:alert(document.cookie)&quot;&gt;prize&lt;/a&gt; "
        "&lt;A HREF=http://evil.example/&gt;see&lt;/A&gt; <a href=\"http://a.example/\">http://a.example/</a> "
        "<a href=\"mailto:me@a.example\">me@a.example</a></p>");
    // The user's <a> that is never closed: the address after it is the
    // conversion's link, the user's tag stays text.
    row("unclosed typed link", "<a href='javascript:x()'>go http://a.example/",
        "<p>&lt;a href='javascript:x()'&gt;go <a href=\"http://a.example/\">http://a.example/</a></p>");
    row("typed link that holds an address", "<a href='http://evil.example/'>http://a.example/</a>",
        "<p>&lt;a href='http://evil.example/'&gt;http://a.example/&lt;/a&gt;</p>");
}

// From the body as typed, through the conversion with the html template, to
// the editor's HTML.
void TestEditorHtml::onlyTheConversionsLinksAreLinks()
{
    QFETCH(QString, body);
    QFETCH(QString, html);
    QList<LinkSpan> links;
    const QString converted = convertMessage(outgoingText(body), QStringLiteral("html"), defaultTemplateTable(),
                                             LinkSchemes::HttpAndHttps, &links);
    QCOMPARE(messageAsEditorHtml(converted, links), html);
}

QUORVANT_TEST_GUILESS_MAIN(TestEditorHtml)
#include "test_editor_html.moc"
