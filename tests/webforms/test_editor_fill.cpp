#include <QApplication>

#include "AutoInsertBench.h"
#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "TestMain.h"

#include "formatting/LinkConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebEngineView>

// Auto-insert into posting pages whose text area is replaced by a rich-text
// editor: the real editors (installed by scripts/setup.sh) on a forum served
// from loopback. The page is submitted as the user would, and what the forum
// receives is checked, then the posted-message check on the page it answers
// with.
class TestEditorFill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void forumReceivesTheMessage_data();
    void forumReceivesTheMessage();
    void unknownEditorIsReported_data();
    void unknownEditorIsReported();
    void failingEditorIsReported();

private:
    LoopbackHttpServer m_server;
    std::unique_ptr<AutoInsertBench> m_bench;
    QWebEngineView *m_view = nullptr;
    QString m_outgoing;
    QList<QUrl> m_watched;
    QList<MessageBoxRequest> m_boxes;
    // The form fields of the last post, as the forum decoded them.
    QHash<QString, QByteArray> m_posted;
};

namespace {

constexpr int browserTimeout = 30000;

QString webEditorsFolder()
{
    return qEnvironmentVariable("QUORVANT_WEB_EDITORS_DIR", u"/opt/quorvant-web-editors"_qs)
        + u"/node_modules"_qs;
}

// The composer's body: a greeting line for the posted-message check, links
// that the conversion ends with "?" and with a space, an e-mail address, a
// link that ends its line, markup the user typed (links too, which are text
// to the reader like any other markup typed), runs of spaces, non-ASCII text
// and an empty line.
const QString body = QStringLiteral("Hello folks,\r\n"
                                    "see http://example.com/forum?id=5 and write to info@example.com now\r\n"
                                    "  indented  twice & <b>not bold</b>\r\n"
                                    "<a href=http://evil.example/>here</a> <a href=\"javascript:alert(1)\">x</a>\r\n"
                                    "http://example.org/\r\n"
                                    "Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e\r\n"
                                    "\r\n"
                                    "last line");

// What the reader of the post sees, line by line, and its links (address,
// text): Preview's text with each link written as its text.
const QStringList readerLines = {
    u"Hello folks,"_qs,
    u"see http://example.com/forum?id=5 and write to info@example.com now"_qs,
    u"  indented  twice & <b>not bold</b>"_qs,
    u"<a href=http://evil.example/>here</a> <a href=\"javascript:alert(1)\">x</a>"_qs,
    u"http://example.org/"_qs,
    QStringLiteral("Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e"),
    QString(),
    u"last line"_qs,
};
const QStringList readerLinks = {
    u"http://example.com/forum?id=5 | http://example.com/forum?id=5"_qs,
    u"mailto:info@example.com | info@example.com"_qs,
    u"http://example.org/ | http://example.org/"_qs,
};

QByteArray page(const QByteArray &head, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Post a reply</title>" + head
        + "</head><body>\n" + body + "\n</body></html>";
}

// A posting form as forum software writes one; the editor replaces the text
// area with id "message".
QByteArray postingForm(const char *action)
{
    return QByteArray("<form action=\"") + action
        + "\" method=\"post\" accept-charset=\"utf-8\">\n"
          "<input type=\"hidden\" name=\"token\" value=\"c0ffee\">\n"
          "<p>Subject: <input type=\"text\" name=\"subject\" value=\"Re: Spring meeting\"></p>\n"
          "<textarea name=\"message\" id=\"message\" rows=\"12\" cols=\"60\"></textarea>\n"
          "<p><input type=\"submit\" id=\"post\" value=\"Post\"></p>\n"
          "</form>";
}

QHash<QString, QByteArray> decodeForm(const QByteArray &body)
{
    QHash<QString, QByteArray> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray part) { return QByteArray::fromPercentEncoding(part.replace('+', ' ')); };
        fields.insert(QString::fromUtf8(decode(pair.left(eq))), decode(pair.mid(eq + 1)));
    }
    return fields;
}

QString withCrLf(QString text)
{
    return text.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').replace(u"\n"_qs, u"\r\n"_qs);
}

QString htmlEscaped(const QByteArray &text)
{
    return QString::fromUtf8(text).toHtmlEscaped();
}

} // namespace

void TestEditorFill::initTestCase()
{
    QVERIFY2(QFileInfo::exists(webEditorsFolder() + u"/tinymce/tinymce.min.js"_qs),
             "the web editors are missing: run scripts/setup.sh");
    QVERIFY2(QFileInfo::exists(webEditorsFolder() + u"/ckeditor4/ckeditor.js"_qs),
             "CKEditor 4 is missing: run scripts/setup.sh");
    m_server.serveFolder(u"/npm/"_qs, webEditorsFolder());

    // The forum shows the post it received: HTML as it is (a forum that takes
    // HTML), BBCode as text with its line breaks.
    m_server.setPageHandler(u"/post-html"_qs, [this](const QByteArray &body) {
        m_posted = decodeForm(body);
        return page({}, "<h1>Thank you for posting</h1>\n<div id=\"post\">" + m_posted.value(u"message"_qs) + "</div>");
    });
    m_server.setPageHandler(u"/post-bbcode"_qs, [this](const QByteArray &body) {
        m_posted = decodeForm(body);
        QString shown = htmlEscaped(m_posted.value(u"message"_qs));
        shown.replace(u"\r\n"_qs, u"<br>\r\n"_qs);
        return page({}, "<h1>Thank you for posting</h1>\n<div id=\"post\">" + shown.toUtf8() + "</div>");
    });

    const QByteArray sceditorHead = "<link rel=\"stylesheet\" href=\"/npm/sceditor/minified/themes/default.min.css\">"
                                    "<script src=\"/npm/sceditor/minified/sceditor.min.js\"></script>";
    const QByteArray sceditorCreate =
        "<script>sceditor.create(document.getElementById('message'), { format: '%1', "
        "style: '/npm/sceditor/minified/themes/content/default.min.css', emoticonsEnabled: false });\n"
        "window.editorReady = true;</script>";
    m_server.setPage(u"/sceditor-bbcode"_qs,
                     page(sceditorHead + "<script src=\"/npm/sceditor/minified/formats/bbcode.js\"></script>",
                          postingForm("/post-bbcode") + QByteArray(sceditorCreate).replace("%1", "bbcode")));
    m_server.setPage(u"/sceditor-html"_qs,
                     page(sceditorHead + "<script src=\"/npm/sceditor/minified/formats/xhtml.js\"></script>",
                          postingForm("/post-html") + QByteArray(sceditorCreate).replace("%1", "xhtml")));
    m_server.setPage(u"/ckeditor4"_qs,
                     page("<script src=\"/npm/ckeditor4/ckeditor.js\"></script>",
                          postingForm("/post-html")
                              // (No look-up of the newest version: the only network is loopback.)
                              + "<script>CKEDITOR.replace('message', { versionCheck: false });\n"
                                "CKEDITOR.on('instanceReady', function () { window.editorReady = true; });</script>"));
    m_server.setPage(u"/ckeditor5"_qs,
                     page("<script src=\"/npm/@ckeditor/ckeditor5-build-classic/build/ckeditor.js\"></script>",
                          postingForm("/post-html")
                              + "<script>ClassicEditor.create(document.getElementById('message'), "
                                "{ licenseKey: 'GPL' }).then(function () { window.editorReady = true; });</script>"));
    m_server.setPage(u"/tinymce"_qs,
                     page("<script src=\"/npm/tinymce/tinymce.min.js\"></script>",
                          postingForm("/post-html")
                              + "<script>tinymce.init({ selector: '#message', base_url: '/npm/tinymce', "
                                "suffix: '.min', promotion: false, branding: false, menubar: false, "
                                "setup: function (editor) { editor.on('init', function () { "
                                "window.editorReady = true; }); } });</script>"));
}

void TestEditorFill::init()
{
    m_watched.clear();
    m_boxes.clear();
    m_posted.clear();
    m_bench = std::make_unique<AutoInsertBench>(m_outgoing, m_watched, m_boxes);
    m_view = m_bench->view;
}

void TestEditorFill::cleanup()
{
    m_bench.reset();
    m_view = nullptr;
}

void TestEditorFill::forumReceivesTheMessage_data()
{
    QTest::addColumn<QString>("editorPage");
    QTest::addColumn<QString>("markup");
    QTest::newRow("SCEditor, BBCode") << u"/sceditor-bbcode"_qs << u"ubb"_qs;
    QTest::newRow("SCEditor, HTML") << u"/sceditor-html"_qs << u"html"_qs;
    QTest::newRow("CKEditor 4") << u"/ckeditor4"_qs << u"html"_qs;
    QTest::newRow("CKEditor 5") << u"/ckeditor5"_qs << u"html"_qs;
    QTest::newRow("TinyMCE") << u"/tinymce"_qs << u"html"_qs;
}

void TestEditorFill::forumReceivesTheMessage()
{
    QFETCH(QString, editorPage);
    QFETCH(QString, markup);
    m_outgoing = convertMessage(outgoingText(body), markup, defaultTemplateTable(), LinkSchemes::Http,
                                &m_bench->links);
    QVERIFY(m_bench->load(QUrl(m_server.url(editorPage)), browserTimeout));
    QTRY_VERIFY_WITH_TIMEOUT(evaluateInPage(m_view, u"window.editorReady === true"_qs).toBool(), browserTimeout);

    const int inserted = m_bench->runAutoInsert(browserTimeout);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).title + u": "_qs + m_boxes.value(0).text));
    QCOMPARE(inserted, 1);
    QCOMPARE(m_bench->autoInsert->pendingPostChecks(), 4);

    // Submitted as a click on "Post" does, with the editors' submit handlers.
    const QUrl posted = QUrl(m_server.url(markup == u"ubb"_qs ? u"/post-bbcode"_qs : u"/post-html"_qs));
    // (After the script has answered: the page goes away with the click.)
    evaluateInPage(m_view, u"setTimeout(function () { document.getElementById('post').click(); }, 0); true"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), posted, browserTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_posted.isEmpty(), browserTimeout);
    QCOMPARE(m_posted.value(u"token"_qs), QByteArray("c0ffee"));
    QCOMPARE(m_posted.value(u"subject"_qs), QByteArray("Re: Spring meeting"));

    if (markup == u"ubb"_qs) {
        // Byte for byte, with the line breaks a text box sends.
        QCOMPARE(m_posted.value(u"message"_qs), withCrLf(m_outgoing).toUtf8());
    } else {
        // What the reader sees on the forum's page.
        QTRY_VERIFY_WITH_TIMEOUT(evaluateInPage(m_view, u"!!document.getElementById('post')"_qs).toBool(),
                                 browserTimeout);
        QString seen = evaluateInPage(m_view, u"document.getElementById('post').innerText"_qs).toString();
        seen.replace(QChar(0xA0), u' ');
        QStringList lines = seen.split(u'\n');
        while (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        QCOMPARE(lines, readerLines);
        const QVariant links = evaluateInPage(
            m_view, u"JSON.stringify(Array.from(document.querySelectorAll('#post a')).map(function (a) {"
                    " return a.getAttribute('href') + ' | ' + a.textContent.trim(); }))"_qs);
        QStringList linkList;
        for (const QJsonValue &link : QJsonDocument::fromJson(links.toString().toUtf8()).array())
            linkList.append(link.toString());
        QCOMPARE(linkList, readerLinks);
    }

    // The posted-message check finds the post on the forum's answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_watched.size(), 1, browserTimeout);
    QCOMPARE(m_watched.constFirst(), posted);
}

void TestEditorFill::unknownEditorIsReported_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("reported");
    const QByteArray hidden = "<form action=\"/post-html\" method=\"post\"><input name=\"subject\">"
                              "<textarea name=\"message\" style=\"display: none\"></textarea>";
    QTest::newRow("contenteditable beside a hidden text area")
        << page({}, hidden + "<div contenteditable=\"true\" style=\"min-height: 200px\"></div></form>") << true;
    QTest::newRow("design-mode frame beside a hidden text area")
        << page({}, hidden + "<iframe id=\"edit\" style=\"width: 500px; height: 200px\"></iframe></form>"
                             "<script>document.getElementById('edit').contentDocument.designMode = 'on';</script>")
        << true;
    // No editing surface to fill, or the text area is there to see: nothing to
    // tell.
    QTest::newRow("hidden text area alone") << page({}, hidden + "</form>") << false;
    QTest::newRow("visible text area beside a contenteditable")
        << page({}, "<form><textarea name=\"message\"></textarea></form><div contenteditable=\"true\">notes</div>")
        << false;
}

void TestEditorFill::unknownEditorIsReported()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, reported);
    m_outgoing = u"Hello folks,\r\n\r\n"_qs;
    m_server.setPage(u"/case"_qs, html);
    QVERIFY(m_bench->load(QUrl(m_server.url(u"/case"_qs)), browserTimeout));

    QCOMPARE(m_bench->runAutoInsert(browserTimeout), reported ? 0 : 1);
    // The text area holds the message either way, and the check is armed.
    QCOMPARE(evaluateInPage(m_view, u"document.getElementsByName('message')[0].value"_qs).toString(),
             u"Hello folks,\n\n"_qs);
    QCOMPARE(m_bench->autoInsert->pendingPostChecks(), 4);
    if (!reported) {
        QCOMPARE(m_boxes.size(), 0);
        return;
    }
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.constFirst().title, u"Auto-Insert"_qs);
    QVERIFY2(m_boxes.constFirst().text.contains(u"Paste Message"_qs), qPrintable(m_boxes.constFirst().text));
}

// A known editor that throws when it is given the message (a plug-in of the
// forum's breaks it): the user is told that nothing was inserted.
void TestEditorFill::failingEditorIsReported()
{
    m_outgoing = u"Hello folks,\r\n\r\n"_qs;
    m_server.setPage(u"/broken-tinymce"_qs,
                     page("<script src=\"/npm/tinymce/tinymce.min.js\"></script>",
                          postingForm("/post-html")
                              + "<script>tinymce.init({ selector: '#message', base_url: '/npm/tinymce', "
                                "suffix: '.min', promotion: false, branding: false, menubar: false, "
                                "setup: function (editor) { editor.on('init', function () { "
                                "editor.setContent = function () { throw new Error('broken'); }; "
                                "window.editorReady = true; }); } });</script>"));
    QVERIFY(m_bench->load(QUrl(m_server.url(u"/broken-tinymce"_qs)), browserTimeout));
    QTRY_VERIFY_WITH_TIMEOUT(evaluateInPage(m_view, u"window.editorReady === true"_qs).toBool(), browserTimeout);

    QCOMPARE(m_bench->runAutoInsert(browserTimeout), 0);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.constFirst().title, u"Auto-Insert Error"_qs);
    QCOMPARE(m_boxes.constFirst().text, u"Could not auto-insert your message.  Try pasting instead."_qs);
    QCOMPARE(evaluateInPage(m_view, u"tinymce.activeEditor.getContent()"_qs).toString(), QString());
}

QUORVANT_TEST_WIDGETS_MAIN(TestEditorFill)
#include "test_editor_fill.moc"
