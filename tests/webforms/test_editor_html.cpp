#include "TestMain.h"

#include "webforms/EditorHtml.h"

// The converted message as HTML for a rich-text editor.
class TestEditorHtml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsLikePreview_data();
    void readsLikePreview();
};

void TestEditorHtml::readsLikePreview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    auto row = [](const char *name, const char *text, const char *html) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(html);
    };
    row("one line", "Hello folks\r\n\r\n", "<p>Hello folks</p>");
    row("empty line kept, trailing ones dropped", "a\r\n\r\nb\r\n\r\n", "<p>a<br><br>b</p>");
    // A lone LF ends a line too.
    row("link ending a line", "see <a href='http://a.example/'>http://a.example/</a>\nbye\r\n\r\n",
        "<p>see <a href=\"http://a.example/\">http://a.example/</a><br>bye</p>");
    row("lone CR", "a\rb", "<p>a<br>b</p>");
    // Spaces around the target are dropped; those of the text are kept.
    row("space inside the link", "see <a href='http://a.example/ '>http://a.example/ </a>now",
        "<p>see <a href=\"http://a.example/\">http://a.example/ </a>now</p>");
    row("mail link", "<a href='mailto:me@a.example'>me@a.example</a>",
        "<p><a href=\"mailto:me@a.example\">me@a.example</a></p>");
    row("template with other attributes", "<A target=\"_blank\" HREF=\"http://a.example/\" class=x>http://a.example/</A >",
        "<p><a href=\"http://a.example/\">http://a.example/</a></p>");
    row("markup the user wrote is text", "<b>not bold</b> & \"quoted\" <a name=x>",
        "<p>&lt;b&gt;not bold&lt;/b&gt; &amp; &quot;quoted&quot; &lt;a name=x&gt;</p>");
    row("address with markup characters", "<a href='http://a.example/x&y\"z<'>http://a.example/x&y\"z<</a>",
        "<p><a href=\"http://a.example/x&amp;y&quot;z&lt;\">http://a.example/x&amp;y&quot;z&lt;</a></p>");
    row("link never closed", "<a href='http://a.example/'>http://a.example/",
        "<p>&lt;a href='http://a.example/'&gt;http://a.example/</p>");
    row("runs of spaces", "  two  spaces ", "<p>&nbsp;&nbsp;two &nbsp;spaces&nbsp;</p>");
    row("space at the end of a link that ends the line", "<a href='http://a.example/ '>http://a.example/ </a>",
        "<p><a href=\"http://a.example/\">http://a.example/&nbsp;</a></p>");
    // Only web and mail links become links: a page's editor would run
    // anything else when the reader clicks it.
    row("script link stays text", "<a href='javascript:alert(1)'>click</a>",
        "<p>&lt;a href='javascript:alert(1)'&gt;click&lt;/a&gt;</p>");
    row("data and file links stay text", "<a href='data:text/html,x'>a</a> <a href='file:///etc/passwd'>b</a>",
        "<p>&lt;a href='data:text/html,x'&gt;a&lt;/a&gt; &lt;a href='file:///etc/passwd'&gt;b&lt;/a&gt;</p>");
    row("scheme in capitals", "<a href='HTTPS://a.example/'>a</a> <a href=' MAILTO:me@a.example'>me</a>",
        "<p><a href=\"HTTPS://a.example/\">a</a> <a href=\"MAILTO:me@a.example\">me</a></p>");
    row("BBCode stays text", "[url=http://a.example/]http://a.example/[/url]",
        "<p>[url=http://a.example/]http://a.example/[/url]</p>");
    row("non-ASCII", "Grüße – 日本語 😀", "<p>Grüße – 日本語 😀</p>");
    row("empty", "", "");
    row("only line breaks", "\r\n\r\n", "");
}

void TestEditorHtml::readsLikePreview()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(messageAsEditorHtml(text), html);
}

QUORVANT_TEST_GUILESS_MAIN(TestEditorHtml)
#include "test_editor_html.moc"
