/*
 * Runs the auto-insert feature against real pages in a QWebEngineView and checks both halves of
 * its work: putting the outgoing message into the page's message box, and recognising the posted
 * message on later pages. Each test gets a fresh AutoInsertBench from init(), loads a page from
 * the shared loopback server, triggers an insertion, then reads the page back through JavaScript.
 * Watched addresses and error boxes are collected in m_watched and m_boxes, which the tests
 * compare with what they expect. The browser answers asynchronously, so results are awaited with a
 * time limit before they are judged. Several tests also compare two ways of finding the box, a
 * walk over the live document and a scan of the written-out HTML.
 */
#include <QApplication>

#include "AutoInsertBench.h"
#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "MessageBoxWalk.h"
#include "PageBody.h"
#include "TestMain.h"
#include "WorkFileScan.h"

#include "kit/widgets/MessageBox.h"
#include "webforms/AutoInsert.h"
#include "webforms/PageDocument.h"
#include "webforms/PageScan.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>

// Auto-insert and the posted-message check in the real browser, on pages
// served from loopback.
class TestAutoInsert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, while init() and cleanup() run around every
    // test function and, for table-driven tests, around every data row.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills a table, and Qt Test then runs the slot of the same name
    // without the suffix once per row.
    void insertsIntoTheMessageBox_data();
    void insertsIntoTheMessageBox();
    void messageArrivesIntact();
    void pageScriptsSeeTheNewText();
    void failureShowsTheMessageBox_data();
    void failureShowsTheMessageBox();
    void failedAssignmentStillArmsTheCheck_data();
    void failedAssignmentStillArmsTheCheck();
    void setFormElementValue_data();
    void setFormElementValue();
    void scanTextHoldsTheInnerHtml_data();
    void scanTextHoldsTheInnerHtml();
    void documentWalkFindsTheScansBox_data();
    void documentWalkFindsTheScansBox();
    void workFileHoldsThePageTheBoxWasFoundIn();
    void scanOverrulesTheDocumentWalk();

    void thankYouPageIsWatchedOnce();
    void downloadsCompletingTogetherWatchOnce();
    void fourDownloadsWithoutTheMessageEndTheChecks();
    void emptyPendingTextMatchesTheFirstDownload();
    void nonHtmlDownloadFindsNothing();
    void composerOutsideAForm_data();
    void composerOutsideAForm();
    void pageAfterTheInsertion_data();
    void pageAfterTheInsertion();
    void otherSiteShowingTheMessageIsNotWatched();

private:
    // Returns false when the page did not load. Callers wrap it in QVERIFY, so a test stops there
    // instead of judging the previous page.
    bool load(const QString &path);
    // Serves a case's page at "/case" (as UTF-8 HTML without a content type)
    // and loads it.
    bool loadCase(const QByteArray &html, const QByteArray &contentType = {});
    // The same, then the body as readBody() gives it.
    std::optional<BodyHtml> loadCaseBody(const QByteArray &html, const QByteArray &contentType);
    QVariant evaluate(const QString &script);
    QStringList controlValues();
    // The body's outerHTML and innerHTML as the browser writes them.
    std::optional<BodyHtml> readBody();
    // 1 inserted, 0 failed, -1 no answer.
    int runAutoInsert();

    // One server serves the whole run. Pages set in initTestCase() stay available to each test,
    // while "/case" and the other per-test paths are set again before they are loaded.
    LoopbackHttpServer m_server;
    // Owns the browser set-up of one test. m_view and m_autoInsert are borrowed from it and are
    // valid only between init() and cleanup().
    std::unique_ptr<AutoInsertBench> m_bench;
    QWebEngineView *m_view = nullptr;
    AutoInsert *m_autoInsert = nullptr;
    // This text and the two lists below are handed to the bench in init(), yet tests change the
    // text afterwards and read the lists later. The bench therefore has to work on these very
    // objects, not on copies taken at construction.
    QString m_outgoing;
    QList<QUrl> m_watched;
    QList<MessageBoxRequest> m_boxes;
};

namespace {

// What the main window hands over: a converted message with a link, followed
// by the two line breaks every outgoing text ends with.
const QString linkMessage =
    QStringLiteral("Hello folks, see <a href=\"http://example.com/\">http://example.com/</a>\r\n\r\n");
// The same message as the user typed it: a bare address instead of the anchor, and no closing line
// breaks. Later pages show rendered text, so they are compared with typed words rather than with
// linkMessage's markup.
const QString linkTyped = QStringLiteral("Hello folks, see http://example.com/");

// Takes a C string, so callers holding a QByteArray pass constData() and the fragment would end at
// a NUL byte. The line breaks around the fragment keep it off the lines of the body tags, which
// matters to a scan that works line by line.
QByteArray page(const char *body, const char *title = "Post a reply")
{
    return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title
        + "</title></head><body>\n" + body + "\n</body></html>";
}

// A text area gives its value back with LF line ends; a one-line input drops
// line breaks altogether.
QString asTextareaValue(QString text)
{
    // The pair has to be replaced before the lone carriage return. "a\r\n\r\n" becomes "a\n\n"
    // this way, whereas the other order would turn each pair into two line feeds and give
    // "a\n\n\n\n".
    return text.replace(QLatin1StringView("\r\n"), QLatin1StringView("\n")).replace(u'\r', u'\n');
}

// For linkMessage this cuts the four closing characters "\r\n\r\n" and leaves the rest as it is.
QString asInputValue(QString text)
{
    return text.remove(u'\r').remove(u'\n');
}

// The form's controls in order are thread, subject, name, pass, message and the submit button, so
// the message box is at position 4 counted from 0. The submit button has no name, which is why
// controlValues() reports it as "input=Post".
const char postingForm[] =
    "<h1>Reply to: Spring meeting</h1>\n"
    "<form action=\"/post\" method=\"post\">\n"
    "<input type=\"hidden\" name=\"thread\" value=\"12\">\n"
    "<p>Subject: <input type=\"text\" name=\"subject\" value=\"Re: Spring meeting\"></p>\n"
    "<p>Name: <input type=\"text\" name=\"name\"> Password: <input type=\"password\" name=\"pass\"></p>\n"
    "<textarea name=\"message\" rows=\"12\" cols=\"60\"></textarea>\n"
    "<input type=\"submit\" value=\"Post\">\n"
    "</form>";

// Generous: the machine running the tests may be busy.
constexpr int browserTimeout = 20000;

// Compared as a whole with the text of the box, including the two spaces between the sentences.
const char failureText[] = "Could not auto-insert your message.  Try pasting instead.";

} // namespace

// Sets the pages that several tests share. They differ in whether, and how, they show the words of
// linkTyped.
void TestAutoInsert::initTestCase()
{
    m_server.setPage(u"/post"_qs, page(postingForm));
    // The words are in capitals here and still have to be recognised, so the comparison must
    // ignore case.
    m_server.setPage(u"/thanks"_qs, page("<p>Thank you for posting.</p>\n<div class=\"post\">HELLO FOLKS, see "
                                         "<a href=\"http://example.com/\">http://example.com/</a><br><br></div>",
                                         "Posted"));
    // Shows the words before the link but no address, and
    // fourDownloadsWithoutTheMessageEndTheChecks() expects it to match. The address is therefore
    // not needed for a match.
    m_server.setPage(u"/thanks-again"_qs, page("<div class=\"post\">Hello folks, see the link</div>", "Thread"));
    // One page without the message for each of the four checks that an insertion arms.
    for (int i = 1; i <= 4; ++i)
        m_server.setPage(u"/other%1"_qs.arg(i), page("<p>Forum index</p>", "Index"));
    // Holds both the words and a form, but as plain text. The browser shows the tags as characters
    // and builds no form from them.
    m_server.setPage(u"/plain"_qs, "Hello folks, see <form><textarea></textarea></form>", "text/plain");
}

// Message, lists and bench are set anew each time, so neither a pending check nor a changed
// message carries over from one data row to the next.
void TestAutoInsert::init()
{
    m_outgoing = linkMessage;
    m_watched.clear();
    m_boxes.clear();
    m_bench = std::make_unique<AutoInsertBench>(m_outgoing, m_watched, m_boxes);
    m_bench->typed = linkTyped;
    m_view = m_bench->view;
    m_autoInsert = m_bench->autoInsert;
}

void TestAutoInsert::cleanup()
{
    // Destroys the bench while the text and the lists it was given still exist. The borrowed
    // pointers are cleared next so that none is left pointing into it.
    m_bench.reset();
    m_view = nullptr;
    m_autoInsert = nullptr;
}

bool TestAutoInsert::load(const QString &path)
{
    return m_bench->load(QUrl(m_server.url(path)));
}

bool TestAutoInsert::loadCase(const QByteArray &html, const QByteArray &contentType)
{
    // An empty type has to take the two-argument call. Passing it on would give the server an
    // explicit empty type instead of its own default.
    if (contentType.isEmpty())
        m_server.setPage(u"/case"_qs, html);
    else
        m_server.setPage(u"/case"_qs, html, contentType);
    return load(u"/case"_qs);
}

std::optional<BodyHtml> TestAutoInsert::loadCaseBody(const QByteArray &html, const QByteArray &contentType)
{
    // A failed load and a failed read both come back as an empty optional, so callers need a
    // single QVERIFY for the two steps.
    if (!loadCase(html, contentType))
        return std::nullopt;
    return readBody();
}

QVariant TestAutoInsert::evaluate(const QString &script)
{
    return evaluateInPage(m_view, script);
}

// name=value of every control of the page, in document order.
QStringList TestAutoInsert::controlValues()
{
    // The list crosses from the page as one JSON string and is parsed again here. Controls without
    // a name are listed under their lower-case tag name. The selector leaves out fieldset and
    // object, which have no value to show, and it covers the whole document, including controls
    // outside any form.
    const QVariant json = evaluate(QStringLiteral(
        "JSON.stringify(Array.from(document.querySelectorAll('input, textarea, select, button, output'))"
        ".map(function (e) { return (e.name || e.tagName.toLowerCase()) + '=' + e.value; }))"));
    QStringList values;
    // If the script gives no usable answer, the string is empty, parsing yields an empty array and
    // the returned list is empty. A comparison with expected values then fails in the ordinary
    // way.
    for (const QJsonValue &value : QJsonDocument::fromJson(json.toString().toUtf8()).array())
        values.append(value.toString());
    return values;
}

std::optional<BodyHtml> TestAutoInsert::readBody()
{
    // Keeps "the browser has answered" apart from "there is a body", so a read that fails ends the
    // wait at once instead of running into the time limit.
    struct Answer {
        bool answered = false;
        std::optional<BodyHtml> body;
    };
    // Shared between this function and the callback. If the wait times out and the function
    // returns, a late answer still writes into a living object, because the callback holds its own
    // reference.
    auto answer = std::make_shared<Answer>();
    readBodyHtml(m_autoInsert->document(), [answer](bool ok, const QString &outer, const QString &inner) {
        if (ok)
            answer->body = BodyHtml{outer, inner};
        // Set last and in both cases, so whoever sees the flag also sees the final state of the
        // body.
        answer->answered = true;
    });
    if (!waitUntil([&answer] { return answer->answered; }, browserTimeout))
        return std::nullopt;
    return answer->body;
}

int TestAutoInsert::runAutoInsert()
{
    return m_bench->runAutoInsert();
}

// Qt Test fills this table before init() has run for its first row, so the rows cannot use
// m_outgoing. They carry placeholders that the test replaces once the message is known.
void TestAutoInsert::insertsIntoTheMessageBox_data()
{
    QTest::addColumn<QByteArray>("html");
    // {text}: the message as a text area holds it; {line}: as an input does.
    QTest::addColumn<QStringList>("values");

    // Listing all six controls shows not only that the message arrived but also that the hidden
    // thread number, the subject and the empty fields were left alone.
    QTest::newRow("posting page") << page(postingForm)
                                  << QStringList{u"thread=12"_qs, u"subject=Re: Spring meeting"_qs, u"name="_qs,
                                                 u"pass="_qs,     u"message={text}"_qs,
                                                 u"input=Post"_qs};
    // The first form has no text area, so the box has to be found in the form at index 1 and the
    // search field has to stay empty.
    QTest::newRow("search form first")
        << page("<form action=\"/search\"><input name=\"q\"><input type=\"submit\" value=\"Search\"></form>\n"
                "<form action=\"/post\" method=\"post\"><input name=\"subject\">"
                "<textarea name=\"message\"></textarea></form>")
        << QStringList{u"q="_qs, u"input=Search"_qs, u"subject="_qs, u"message={text}"_qs};
    QTest::newRow("upper-case tags") << page("<FORM ACTION=\"/search\"><INPUT NAME=\"q\"></FORM>\n"
                                             "<FORM ACTION=\"/post\"><INPUT TYPE=\"TEXT\" NAME=\"subject\">"
                                             "<TEXTAREA NAME=\"message\"></TEXTAREA></FORM>")
                                     << QStringList{u"q="_qs, u"subject="_qs, u"message={text}"_qs};
    // An input whose name contains "textarea" is accepted as the box when the form has no real
    // one. It holds one line, hence {line} instead of {text}.
    QTest::newRow("textarea only in an input's name")
        << page("<form><input name=\"subject\"><input name=\"textarea_body\"><input type=\"submit\" value=\"Go\">"
                "</form>")
        << QStringList{u"subject="_qs, u"textarea_body={line}"_qs, u"input=Go"_qs};
    // The token's line mentions a text area only through the wrapper after
    // it; the token keeps its value.
    QTest::newRow("hidden token in a wrapper named like a text area")
        << page("<form action=\"/post\" method=\"post\"><input type=\"hidden\" name=\"token\" value=\"c0ffee\">"
                "<div class=\"textarea-wrapper\"><textarea name=\"message\"></textarea></div>"
                "<input name=\"subject\"></form>")
        << QStringList{u"token=c0ffee"_qs, u"message={text}"_qs, u"subject="_qs};
    // The select and the button count as controls of the form, which puts the message box at
    // position 3: subject 0, icon 1, bold 2, message 3. An untouched select reports its first
    // option.
    QTest::newRow("select and button before the textarea")
        << page("<form><input name=\"subject\"><select name=\"icon\"><option>smile</option><option>wink</option>"
                "</select> <button type=\"button\" name=\"bold\" value=\"b\">B</button>\n"
                "<textarea name=\"message\"></textarea></form>")
        << QStringList{u"subject="_qs, u"icon=smile"_qs, u"bold=b"_qs, u"message={text}"_qs};
    // Browsers leave image buttons out of a form's elements collection but include fieldset and
    // output. The positions are therefore fieldset 0, subject 1, count 2, message 3.
    // controlValues() lists by selector instead, so "go" appears in the expected values and the
    // fieldset does not.
    QTest::newRow("image button, fieldset and output before the textarea")
        << page("<form><fieldset><legend>Reply</legend><input type=\"image\" name=\"go\" alt=\"Go\">"
                "<input name=\"subject\"><output name=\"count\">0</output>"
                "<textarea name=\"message\"></textarea></fieldset></form>")
        << QStringList{u"go="_qs, u"subject="_qs, u"count=0"_qs, u"message={text}"_qs};
    // The commented-out form must not be counted as a form. The written input exists only in the
    // built document, where it takes position 0 and moves the message box to position 1.
    QTest::newRow("commented-out form and a written input")
        << page("<!-- <form action=\"/old\"><input name=\"old\"></form> -->\n"
                "<form><script>document.write('<input type=\"button\" name=\"smile\" value=\":)\">');</script>\n"
                "<textarea name=\"message\"></textarea></form>")
        << QStringList{u"smile=:)"_qs, u"message={text}"_qs};
}

void TestAutoInsert::insertsIntoTheMessageBox()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, values);
    QVERIFY(loadCase(html));

    QCOMPARE(runAutoInsert(), 1);
    // Fills the placeholders now that init() has set the message, each in the form in which that
    // kind of control gives its value back.
    for (QString &value : values)
        value.replace(u"{text}"_qs, asTextareaValue(m_outgoing)).replace(u"{line}"_qs, asInputValue(m_outgoing));
    QCOMPARE(controlValues(), values);
    QVERIFY(m_boxes.isEmpty());
    // The pending text is the message as handed over, with its markup and CRLF line ends, not the
    // value the text area reports.
    QCOMPARE(m_autoInsert->pendingPostText(), m_outgoing);
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);
}

void TestAutoInsert::messageArrivesIntact()
{
    // Each line holds something that would break out of a script string or a text area if the
    // message were pasted into code unescaped: quotes, backslashes, closing tags, a template
    // expression. U+2028 and U+2029 are line terminators in JavaScript, and the emoji needs two
    // UTF-16 units.
    m_outgoing = QStringLiteral("Quotes \" and ' and a backslash \\ and C:\\new\\table\r\n"
                                "</textarea></script><script>document.title = 'owned';</script>\r\n"
                                "\"); document.title = 'owned'; (\" ${document.title} `x`\r\n"
                                "Grüße aus Köln – 日本語 😀 \u2028 separators \u2029 end\r\n\r\n");
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    QCOMPARE(evaluate(u"document.getElementsByName('message')[0].value"_qs).toString(), asTextareaValue(m_outgoing));
    // This is the default title of page(). Had part of the message run as script, the title would
    // read "owned", and had it been parsed as markup, the count of script elements below would not
    // be 0.
    QCOMPARE(evaluate(u"document.title"_qs).toString(), u"Post a reply"_qs);
    QCOMPARE(evaluate(u"document.getElementsByTagName('script').length"_qs).toInt(), 0);
}

void TestAutoInsert::pageScriptsSeeTheNewText()
{
    // The listeners on the box store its value at the moment of the event, so the text has to be
    // in place before the events are sent. The other two listeners sit on the form and on the
    // document and hear the events only if they bubble.
    m_server.setPage(u"/editor"_qs, page("<form id=\"post\"><input name=\"subject\">"
                                         "<textarea name=\"message\"></textarea></form>\n"
                                         "<script>\n"
                                         "var seen = { input: null, change: null, bubbled: 0 };\n"
                                         "var box = document.getElementsByName('message')[0];\n"
                                         "box.addEventListener('input', function (e) { seen.input = e.target.value; });\n"
                                         "box.addEventListener('change', function (e) { seen.change = e.target.value; });\n"
                                         "document.getElementById('post').addEventListener('input', function () { ++seen.bubbled; });\n"
                                         "document.addEventListener('change', function () { ++seen.bubbled; });\n"
                                         "</script>"));
    QVERIFY(load(u"/editor"_qs));
    QCOMPARE(runAutoInsert(), 1);
    const QString expected = asTextareaValue(m_outgoing);
    QCOMPARE(evaluate(u"seen.input"_qs).toString(), expected);
    QCOMPARE(evaluate(u"seen.change"_qs).toString(), expected);
    // One input event counted at the form plus one change event counted at the document make 2. A
    // repeated event would raise the count, and one that does not bubble would lower it.
    QCOMPARE(evaluate(u"seen.bubbled"_qs).toInt(), 2);
}

void TestAutoInsert::failureShowsTheMessageBox_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("contentType");
    // The text area and the editable div are both visible and neither has the focus, so nothing
    // tells which of them the user means, and the insertion has to give up.
    QTest::newRow("no form, two composers, none focused")
        << page("<p>Reply below</p><textarea name=\"message\"></textarea><div contenteditable>x</div>")
        << QByteArray("text/html");
    QTest::newRow("no form, a read-only text area") << page("<textarea readonly>x</textarea>")
                                                    << QByteArray("text/html");
    QTest::newRow("forms without a textarea")
        << page("<form><input name=\"q\"></form><form><input name=\"subject\"><select name=\"s\"></select></form>")
        << QByteArray("text/html");
    // The markup describes a perfect message box, but under this type the browser shows it as text
    // and there is no form to find.
    QTest::newRow("text file") << QByteArray("<form><textarea name=\"message\"></textarea></form>")
                               << QByteArray("text/plain");
    // The empty content type is the mark by which the test skips loading, so the insertion runs on
    // a view that has not been given a page.
    QTest::newRow("nothing loaded") << QByteArray() << QByteArray();
}

void TestAutoInsert::failureShowsTheMessageBox()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, contentType);
    if (!contentType.isEmpty()) {
        QVERIFY(loadCase(html, contentType));
    }
    QCOMPARE(runAutoInsert(), 0);
    // Exactly one box: a failure that passes through both the document walk and the scan must not
    // be reported twice.
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.constFirst().text, QString::fromLatin1(failureText));
    QCOMPARE(m_boxes.constFirst().title, u"Auto-Insert Error"_qs);
    // No message box found: the check is not armed.
    QCOMPARE(m_autoInsert->pendingPostChecks(), 0);
    QCOMPARE(m_autoInsert->pendingPostText(), QString());
}

void TestAutoInsert::failedAssignmentStillArmsTheCheck_data()
{
    QTest::addColumn<QByteArray>("html");
    // The name makes the input pass as the message box, but browsers refuse to let a script set a
    // file input to a non-empty text. The box is found and the assignment fails.
    QTest::newRow("file input named like a textarea")
        << page("<form><input type=\"file\" name=\"textarea_upload\"></form>");
    // The input belongs to the second form, so the posting form's collection
    // holds only the textarea, at position 0, not 1.
    QTest::newRow("control of another form")
        << page("<form id=\"a\"><input name=\"subject\" form=\"b\"><textarea name=\"message\"></textarea></form>"
                "<form id=\"b\"></form>");
}

// The counterpart of failureShowsTheMessageBox(). The same error box appears, but a message box
// was found here, so the later pages are still checked, for instance after the user has pasted the
// text by hand.
void TestAutoInsert::failedAssignmentStillArmsTheCheck()
{
    QFETCH(QByteArray, html);
    QVERIFY(loadCase(html));
    QCOMPARE(runAutoInsert(), 0);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.constFirst().text, QString::fromLatin1(failureText));
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);
    QCOMPARE(m_autoInsert->pendingPostText(), m_outgoing);
}

void TestAutoInsert::setFormElementValue_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("values");
    // The expected values of a row in the order controlValues() gives them, joined with "|" so
    // that a row fits on one line. row() splits them again.
    const QString unchanged = u"elements=e|item=|upload=|out=o|only=x"_qs;
    auto row = [&](const char *name, int form, int element, bool ok, const QString &values) {
        QTest::newRow(name) << form << element << ok << values.split(u'|');
    };
    // Controls named "elements" and "item" and a form named "forms" would
    // hide the document's and the form's own properties from a page script.
    row("input named elements", 0, 0, true, u"elements=new|item=|upload=|out=o|only=x"_qs);
    row("textarea named item", 0, 1, true, u"elements=e|item=new|upload=|out=o|only=x"_qs);
    // The fieldset takes up position 2 although it has no value. The controls of the first form
    // are elements 0, item 1, fs 2, upload 3, out 4 and obj 5, and a refused assignment must leave
    // the whole page unchanged.
    row("fieldset has no value", 0, 2, false, unchanged);
    row("file input refuses text", 0, 3, false, unchanged);
    row("output", 0, 4, true, u"elements=e|item=|upload=|out=new|only=x"_qs);
    row("object has no value", 0, 5, false, unchanged);
    row("second form", 1, 0, true, u"elements=e|item=|upload=|out=o|only=new"_qs);
    // The page has two forms, so index 2 is the first one past the end.
    row("no such form", 2, 0, false, unchanged);
    // The first form's positions run from 0 to 5, which makes 6 the first one past the end. It has
    // to be answered with false, not left without an answer.
    row("no such control", 0, 6, false, unchanged);
    row("negative position", 0, -1, false, unchanged);
}

void TestAutoInsert::setFormElementValue()
{
    QFETCH(int, form);
    QFETCH(int, element);
    QFETCH(bool, ok);
    QFETCH(QStringList, values);
    // The second form is named "body", which hides document.body from page scripts in the same way
    // as "forms" hides document.forms. The page is loaded anew for each row, so the starting
    // values are the same each time.
    m_server.setPage(u"/controls"_qs,
                     page("<form name=\"forms\"><input name=\"elements\" value=\"e\"><textarea name=\"item\"></textarea>"
                          "<fieldset name=\"fs\"></fieldset><input type=\"file\" name=\"upload\">"
                          "<output name=\"out\">o</output><object name=\"obj\"></object></form>"
                          "<form name=\"body\"><input name=\"only\" value=\"x\"></form>"));
    QVERIFY(load(u"/controls"_qs));
    bool answered = false;
    // Starts as the opposite of the expected answer, so the comparison can succeed only through
    // the value the callback delivers.
    bool result = !ok;
    m_autoInsert->document()->setFormElementValue(form, element, u"new"_qs, [&](bool answer) {
        result = answer;
        answered = true;
    });
    QVERIFY(waitUntil([&] { return answered; }, 10000));
    QCOMPARE(result, ok);
    QCOMPARE(controlValues(), values);
}

void TestAutoInsert::scanTextHoldsTheInnerHtml_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("derived"); // the innerHTML must be found inside the outerHTML

    QTest::newRow("posting page") << page(postingForm) << QByteArray("text/html") << true;
    // The ">" inside the first attribute would end the start tag too early for a search that takes
    // the first ">" it meets. The text after the form is UTF-8 written as bytes, to check
    // characters outside ASCII as well.
    QTest::newRow("body attributes with > < quotes and &")
        << QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                      "<body data-note=\"a > b < c\" title='say \"hi\" &amp; go' class=textarea>"
                      "<form><textarea name=\"message\">x</textarea></form>Gr\xc3\xbc\xc3\x9f\xc3\xa9</body></html>")
        << QByteArray("text/html") << true;
    // The HTML parser moves content that follows "</body>" into the body, so the browser's
    // innerHTML contains both paragraphs.
    QTest::newRow("text after the body's end") << QByteArray("<html><body><p>one</p></body><p>two</p></html>")
                                                << QByteArray("text/html") << true;
    // The innerHTML is an empty string here, and it must still count as found, because its place
    // right after the start tag is known.
    QTest::newRow("empty body") << QByteArray("<html><body></body></html>") << QByteArray("text/html") << true;
    // Written by the XML serializer, whose innerHTML repeats the namespace in
    // every child: not to be cut out of the outerHTML.
    QTest::newRow("XHTML") << QByteArray("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                                         "<head><title>x</title></head><body class=\"a\"><form><textarea name=\"m\">"
                                         "</textarea></form></body></html>")
                           << QByteArray("application/xhtml+xml") << false;
}

// The page is handed over once: the innerHTML the second scan pass needs is
// the part of the outerHTML between the body's start tag and "</body>", and
// it must be exactly what the browser gives as the body's innerHTML.
void TestAutoInsert::scanTextHoldsTheInnerHtml()
{
    // The body is read twice by different routes: first outerHTML and innerHTML as the browser
    // gives them, then the scan text. The first reading is the standard for the second.
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, derived);
    const std::optional<BodyHtml> body = loadCaseBody(html, contentType);
    QVERIFY(body);
    const QString &outerHtml = body->outerHtml;
    const QString &innerHtml = body->innerHtml;

    bool scanRead = false;
    PageDocument::ScanText scan;
    // The flag takes over the success value, so a read that reports failure shows up as a timeout
    // in the wait below.
    m_autoInsert->document()->readBodyForScan([&](bool ok, const PageDocument::ScanText &text) {
        scanRead = ok;
        scan = text;
    });
    WAIT_VERIFY(scanRead, browserTimeout);
    QCOMPARE(scan.outerHtml, outerHtml);
    // A positive start means that the inner part was located behind the body's start tag. For the
    // XHTML row it must not be positive.
    QCOMPARE(scan.innerStart > 0, derived);
    // With a negative start there is no inner part to compare. The row then checks just the
    // outerHTML and the refusal to derive.
    if (scan.innerStart >= 0)
        QCOMPARE(scan.innerHtml().toString(), innerHtml);
}

void TestAutoInsert::documentWalkFindsTheScansBox_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("contentType");
    // false: a page the walk must leave to the full scan.
    QTest::addColumn<bool>("decides");
    const QByteArray html("text/html");
    // The rows name no expected box. The test takes the answer of the scan as the expected one, so
    // a row needs only the page and whether the walk may decide on it.
    auto row = [&](const char *name, const QByteArray &body, bool decides = true) {
        QTest::newRow(name) << page(body.constData()) << html << decides;
    };
    row("posting page", postingForm);
    row("search form first", "<form action=\"/search\"><input name=\"q\"><input type=\"submit\" value=\"Go\"></form>\n"
                             "<form action=\"/post\"><input name=\"subject\"><textarea name=\"message\"></textarea></form>");
    row("upper-case tags", "<FORM><INPUT NAME=\"q\"></FORM><FORM><INPUT TYPE=\"TEXT\" NAME=\"s\">"
                           "<TEXTAREA NAME=\"m\"></TEXTAREA></FORM>");
    row("textarea only in an input's name", "<form><input name=\"subject\"><input name=\"textarea_body\"></form>");
    // Here the word stands in the class of a div that follows the hidden input on the same line.
    // The walk must judge such a mention as the scan does, or the two would name different
    // controls.
    row("hidden token in a wrapper named like a text area",
        "<form><input type=\"hidden\" name=\"token\" value=\"c0ffee\"><div class=\"textarea-wrapper\">"
        "<textarea name=\"message\"></textarea></div><input name=\"subject\"></form>");
    row("select, button, image input, fieldset and output",
        "<form><fieldset><input type=\"image\" alt=\"Go\"><input name=\"subject\"><select name=\"icon\"><option>a"
        "</option></select><button type=\"button\">B</button><output>0</output>"
        "<textarea name=\"message\"></textarea></fieldset></form>");
    row("commented-out form, written input and form markup in a script",
        "<!-- <form><input name=\"old\"><textarea></textarea></form> -->\n"
        "<script>var quick = '<form><textarea>';</script>\n"
        "<form><script>document.write('<input type=\"button\" value=\":)\">');</script>\n"
        "<textarea name=\"message\"></textarea></form>");
    row("text after a search box mentions a text area",
        "<form><input name=\"q\"> Tips on the textarea </form><form><textarea name=\"m\"></textarea></form>");
    // The word appears first in the name of an unknown element, then escaped inside an attribute.
    // Neither creates a text area in the document, but both are present in the written-out page.
    row("mention in an end tag and in an attribute of a later element",
        "<form><my-textarea-box><input name=\"q\"></my-textarea-box></form>"
        "<form><input name=\"s\"><iframe srcdoc=\"<textarea>\"></iframe></form>"
        "<form><textarea name=\"m\"></textarea></form>");
    // The page writes out "tex" and "tArea" as one word, "textArea", since nothing separates
    // neighbouring text nodes. A walk that looked at each node alone would miss it.
    row("mention split between two text nodes",
        "<form><input name=\"q\"><span id=\"s\"></span></form><form><textarea name=\"m\"></textarea></form>\n"
        "<script>var s = document.getElementById('s'); s.appendChild(document.createTextNode('tex'));"
        "s.appendChild(document.createTextNode('tArea'));</script>");
    // The content of a template is not part of the document's own tree, so its forms are missing
    // from document.forms, yet outerHTML writes it out. The walk has to allow for that to reach
    // the scan's numbers.
    row("forms and text areas inside templates",
        "<template><form><textarea></textarea></form></template><form><input name=\"s\">"
        "<template><textarea></textarea></template></form><form><textarea name=\"m\"></textarea></form>");
    row("hidden text area beside an editing surface",
        "<form><input name=\"subject\"><textarea name=\"message\" style=\"display:none\"></textarea>"
        "<div contenteditable=\"true\"></div></form>");
    row("forms without a text area", "<form><input name=\"q\"></form><form><select name=\"s\"></select></form>");
    row("no form", "<p>Reply below</p><textarea name=\"message\"></textarea>");
    // The scan's two passes count forms inside forms differently.
    row("nested form built by a script",
        "<form id=\"a\"><input name=\"s\"></form><script>var f = document.createElement('form');"
        "f.innerHTML = '<textarea name=\"m\"></textarea>'; document.getElementById('a').appendChild(f);</script>",
        false);
    // A carriage return splits the scan's line where the document has none.
    row("carriage return set by a script in a search box's line",
        "<form><input name=\"q\"><span id=\"c\"></span></form><form><textarea name=\"m\"></textarea></form>"
        "<script>document.getElementById('c').textContent = 'see\\rtextarea';</script>",
        false);
    // Built without page(), whose unclosed meta tag is valid HTML but would be an error to the XML
    // parser that this content type selects.
    QTest::newRow("XHTML") << QByteArray("<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
                                         "<head><title>x</title></head><body><form><input name=\"s\"/>"
                                         "<textarea name=\"m\"></textarea></form></body></html>")
                           << QByteArray("application/xhtml+xml") << false;
}

// The box the browser finds from the document is the box the scan of the
// written-out page finds; a page the walk cannot follow exactly is left to
// that scan.
void TestAutoInsert::documentWalkFindsTheScansBox()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, decides);
    const std::optional<BodyHtml> body = loadCaseBody(html, contentType);
    QVERIFY(body);
    const int scanForm = findMessageForm(*body);
    // Takes only the form's number and not the page, so it is called directly after
    // findMessageForm() and only when that has found a form.
    const int scanElement = scanForm >= 0 ? findMessageElement(scanForm) : -1;

    bool answered = false;
    PageDocument::QuickInsert walk;
    findMessageBox(m_autoInsert->document(), [&](const PageDocument::QuickInsert &found) {
        walk = found;
        answered = true;
    });
    WAIT_VERIFY(answered, browserTimeout);
    // For these pages the walk must say that it is unsure. Any position it gave, even a correct
    // one, would fail here.
    if (!decides) {
        QCOMPARE(walk.outcome, PageDocument::QuickInsert::Unsure);
        return;
    }
    // The scan can fail in two places, at the form or at the control inside it. The walk reports
    // both as NotFound.
    if (scanForm < 0 || scanElement < 0) {
        QCOMPARE(walk.outcome, PageDocument::QuickInsert::NotFound);
        return;
    }
    QCOMPARE(walk.outcome, PageDocument::QuickInsert::Found);
    // Both numbers have to agree, since they are what an assignment by form and position would
    // use.
    QCOMPARE(walk.formIndex, scanForm);
    QCOMPARE(walk.elementIndex, scanElement);
}

// The box is filled before the page is written out, and its events (which
// let the page change itself) wait until it has been: the work file holds
// the page as it was at the click.
void TestAutoInsert::workFileHoldsThePageTheBoxWasFoundIn()
{
    // The page's own input listener rewrites a paragraph, so the HTML written out before the event
    // differs from the HTML after it: "0 characters" against the count of the inserted text.
    m_server.setPage(u"/counter"_qs,
                     page("<form><input name=\"subject\"><textarea name=\"message\"></textarea></form>\n"
                          "<p id=\"count\">0 characters</p>\n"
                          "<script>document.getElementsByName('message')[0].addEventListener('input', function (e) {"
                          " document.getElementById('count').textContent = e.target.value.length + ' characters';"
                          " });</script>"));
    QVERIFY(load(u"/counter"_qs));
    // Taken before the insertion as the standard for the work file. Filling the box does not
    // change this text, because outerHTML shows a text area's initial content and not its current
    // value.
    QString before;
    readBodyHtml(m_autoInsert->document(), [&](bool ok, const QString &outerHtml, const QString &) {
        if (ok)
            before = outerHtml;
    });
    WAIT_VERIFY(!before.isEmpty(), browserTimeout);

    // The spy has to exist before the insertion starts, since the signal may already come while
    // runAutoInsert() is waiting.
    QSignalSpy written(m_autoInsert, &AutoInsert::workFileWritten);
    QCOMPARE(runAutoInsert(), 1);
    // Looks at the count first. If the signal has already arrived, wait() would sit out its time
    // limit waiting for a second one.
    QVERIFY(written.count() == 1 || written.wait(browserTimeout));
    QFile file(dataFilePath(QString::fromLatin1(DataFiles::htmlTemp)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the normalised outerHTML followed by one line end, so the same normalisation
    // is applied to the earlier reading.
    QCOMPARE(QString::fromUtf8(file.readAll()), normalizePageHtml(before, ScanPass::OuterHtml) + u"\r\n"_qs);
    // Shows that the event did reach the page in the end. linkMessage is 74 characters with its
    // CRLF line ends and 72 in the text area, so the page must read "72 characters". Both sides
    // count UTF-16 units.
    QCOMPARE(evaluate(u"document.getElementById('count').textContent"_qs).toString(),
             QString::number(asTextareaValue(m_outgoing).size()) + u" characters"_qs);
}

// A page where the walk and the scan disagree (a carriage return in an
// attribute starts a line the document does not have): the scan's box gets
// the message, and the box the walk filled gets its old text back.
void TestAutoInsert::scanOverrulesTheDocumentWalk()
{
    // In the scan's text the carriage return starts a line with what looks like an input named
    // "textarea", the first control of the form. Position 0 of the real form is the subject, while
    // the walk sees no such input and takes the text area at position 1.
    m_server.setPage(u"/odd"_qs,
                     page("<form><div title=\"x&#13;<input name=&quot;textarea&quot;>\"></div>"
                          "<input name=\"subject\"><textarea name=\"message\">draft</textarea></form>"));
    QVERIFY(load(u"/odd"_qs));
    // Both spies are set up before the insertion so that no early signal is lost.
    QSignalSpy finished(m_autoInsert, &AutoInsert::autoInsertFinished);
    QSignalSpy written(m_autoInsert, &AutoInsert::workFileWritten);
    // Called directly rather than through runAutoInsert(), because this insertion finishes twice
    // and both results are of interest.
    m_autoInsert->insert(m_outgoing, m_bench->typed, m_bench->links);
    WAIT_COMPARE(written.count(), 1, browserTimeout);
    // The first signal belongs to the box the walk filled, the second to the correction after the
    // scan. Reading the controls before the second would show the message in the wrong box.
    WAIT_COMPARE(finished.count(), 2, browserTimeout);
    QVERIFY(finished.at(1).at(0).toBool());
    // The subject is a one-line input and so holds the message without line breaks. The text area
    // is back to "draft", the text it had when the page loaded.
    QCOMPARE(controlValues(), (QStringList{u"subject="_qs + asInputValue(m_outgoing), u"message=draft"_qs}));
    QVERIFY(m_boxes.isEmpty());
}

void TestAutoInsert::thankYouPageIsWatchedOnce()
{
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);

    QVERIFY(load(u"/thanks"_qs));
    // The load itself starts the check, and reading the page takes a moment, so the watched
    // address is awaited rather than compared at once.
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
    QCOMPARE(m_watched.constFirst(), QUrl(m_server.url(u"/thanks"_qs)));
    QCOMPARE(m_autoInsert->pendingPostChecks(), 0);

    // The checks ended with the match: the thread page is not examined.
    QVERIFY(load(u"/thanks-again"_qs));
    // With no check under way nothing can still add an address, so the size below can be compared
    // without waiting.
    QCOMPARE(m_autoInsert->postedMessageChecksInFlight(), 0);
    QCOMPARE(m_watched.size(), 1);
}

void TestAutoInsert::downloadsCompletingTogetherWatchOnce()
{
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    // Two more downloads complete while the thank-you page is still being
    // read: the first match ends the checks, the later pages are not judged.
    QVERIFY(load(u"/thanks"_qs));
    // With the check started by the load, three are now on their way for the same page, which
    // shows the message. Each would report a match if judged on its own.
    m_autoInsert->checkPostedMessage();
    m_autoInsert->checkPostedMessage();
    // Waits until the three reads are done. Counting the addresses earlier could miss a late
    // second one.
    WAIT_COMPARE(m_autoInsert->postedMessageChecksInFlight(), 0, browserTimeout);
    QCOMPARE(m_watched.size(), 1);
    QCOMPARE(m_autoInsert->pendingPostChecks(), 0);
}

void TestAutoInsert::fourDownloadsWithoutTheMessageEndTheChecks()
{
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(load(u"/other%1"_qs.arg(i)));
        WAIT_COMPARE(m_autoInsert->postedMessageChecksInFlight(), 0, browserTimeout);
        // The wait above makes sure that the page has been judged before the count is read: 3
        // remain after the first page and 0 after the fourth.
        QCOMPARE(m_autoInsert->pendingPostChecks(), 4 - i);
    }
    // This page does show the message, but the checks are used up, so it must not even be read.
    QVERIFY(load(u"/thanks"_qs));
    QCOMPARE(m_autoInsert->postedMessageChecksInFlight(), 0);
    QCOMPARE(m_watched.size(), 0);

    // Opening a watched thread arms four checks for the same text again.
    m_autoInsert->armPostedMessageCheck();
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);
    QCOMPARE(m_autoInsert->pendingPostText(), m_outgoing);
    QVERIFY(load(u"/thanks-again"_qs));
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
    QCOMPARE(m_watched.constFirst(), QUrl(m_server.url(u"/thanks-again"_qs)));
}

void TestAutoInsert::emptyPendingTextMatchesTheFirstDownload()
{
    // Both forms of the message have to be empty. init() has already given the bench the usual
    // typed words, and a page without them would not match.
    m_outgoing.clear();
    m_bench->typed.clear();
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);
    // An empty text is contained in any page, so a page that shows nothing of a message ends the
    // checks at the first try.
    QVERIFY(load(u"/other1"_qs));
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
    QCOMPARE(m_watched.constFirst(), QUrl(m_server.url(u"/other1"_qs)));
    QCOMPARE(m_autoInsert->pendingPostChecks(), 0);
}

void TestAutoInsert::nonHtmlDownloadFindsNothing()
{
    // With an empty message any page that can be read matches. That the text file below does not
    // match therefore means that it was not accepted as a page, not that the words were missing.
    m_outgoing.clear();
    m_bench->typed.clear();
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);

    QVERIFY(load(u"/plain"_qs));
    WAIT_COMPARE(m_autoInsert->postedMessageChecksInFlight(), 0, browserTimeout);
    QCOMPARE(m_watched.size(), 0);
    // The text file still used up one of the four checks.
    QCOMPARE(m_autoInsert->pendingPostChecks(), 3);

    // The text file's body cannot be read as a page either.
    bool answered = false;
    // Starts as true, so only an answer of false from the callback can satisfy the check below.
    bool readOk = true;
    m_autoInsert->document()->readBodyInnerHtml([&](bool ok, const QString &) {
        readOk = ok;
        answered = true;
    });
    QVERIFY(waitUntil([&] { return answered; }, 10000));
    QVERIFY(!readOk);

    // The remaining checks still work: the next HTML page matches the empty text at once.
    QVERIFY(load(u"/other1"_qs));
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
}

// No form holds a message box: the message goes into the composer the user
// is looking at, the focused one or else the only one shown, which hears
// input and change; the next pages are watched for the post.
void TestAutoInsert::composerOutsideAForm_data()
{
    // "focus" is the id to focus before the insertion, empty for none. "target" is the id expected
    // to receive the message.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("target");

    QTest::newRow("the only text area") << QByteArray("<div class=composer><textarea id=a></textarea></div>")
                                        << QString() << u"a"_qs;
    // Both text areas are visible, so the focus alone decides. In the next row neither has it, and
    // hiding one leaves a single candidate.
    QTest::newRow("the focused of two") << QByteArray("<textarea id=a></textarea><textarea id=b></textarea>")
                                        << u"b"_qs << u"b"_qs;
    QTest::newRow("the shown one of two")
        << QByteArray("<textarea id=a style=\"display:none\"></textarea><textarea id=b></textarea>") << QString()
        << u"b"_qs;
    QTest::newRow("an editing surface")
        << QByteArray("<div id=a contenteditable><p>old</p></div><textarea id=b style=\"display:none\"></textarea>")
        << QString() << u"a"_qs;
    // An editable element that has the focus wins over a visible text area beside it.
    QTest::newRow("the focused surface beside a text area")
        << QByteArray("<div id=a contenteditable><p>old</p></div><textarea id=b></textarea>") << u"a"_qs << u"a"_qs;
}

void TestAutoInsert::composerOutsideAForm()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, focus);
    QFETCH(QString, target);

    // The listeners sit on the document, so they also show that the events bubble. Each entry
    // names the event and the id of its target, for example "input:a".
    const QByteArray listener = "<script>var seen = [];"
                                "['input', 'change'].forEach(function (kind) {"
                                "  document.addEventListener(kind, function (e) { seen.push(kind + ':' + e.target.id); });"
                                "});</script>";
    QVERIFY(loadCase(page(QByteArray(body + listener).constData())));
    if (!focus.isEmpty())
        evaluate(u"document.getElementById('%1').focus()"_qs.arg(focus));
    QCOMPARE(runAutoInsert(), 1);
    QVERIFY(m_boxes.isEmpty());
    // A text area is read through its value. An editable element has none, so its visible text is
    // taken instead, in which the inserted anchor must appear as written characters and not as a
    // link.
    const QString text = evaluate(u"(function (e) { return e instanceof HTMLTextAreaElement ? e.value : e.innerText; })"
                                  "(document.getElementById('%1'))"_qs.arg(target))
                             .toString();
    // Only the beginning is compared, because an editing surface may render the line breaks
    // differently from a text area.
    QVERIFY2(text.startsWith(u"Hello folks, see <a href=\"http://example.com/\">"_qs), qPrintable(text));
    // An editing surface takes the text as typed text, one input event per
    // line or so.
    const QString seen = evaluate(u"seen.join(' ')"_qs).toString();
    // Requires one or more input events followed by exactly one change event, all from the target.
    // "input:a input:a change:a" passes, while a change that comes first or an event from another
    // element does not.
    QVERIFY2(QRegularExpression(u"^(input:%1 )+change:%1$"_qs.arg(target)).match(seen).hasMatch(), qPrintable(seen));
    QCOMPARE(m_autoInsert->pendingPostChecks(), 4);
    QVERIFY(load(u"/thanks"_qs));
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
}

// The page after the insertion counts as the post when it shows the typed
// words outside the form; a page whose form still holds them (a preview, a
// refused post) or that shows them only where the reader cannot see them is
// not the post.
void TestAutoInsert::pageAfterTheInsertion_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("watched");

    // Contains the message as a site would send it back for editing, with the anchor as text
    // inside the text area. Two rows below append it to what the page shows.
    const QByteArray form = "<form method=post><textarea name=message>Hello folks, see "
                            "<a href=\"http://example.com/\">http://example.com/</a>\n\n</textarea></form>";
    // The site has shortened the link text to "example.com", so the match has to rest on the words
    // before the address.
    QTest::newRow("rendered link") << QByteArray("<div>Hello folks, see <a href=/x>example.com</a></div>") << true;
    // The first word is split as "Hel" and "lo" by inline tags. Inline markup must not count as a
    // word boundary, whereas the table cells in the next row must separate words.
    QTest::newRow("words split by inline markup") << QByteArray("<p><b>Hel</b>lo <i>folks</i>, see</p>") << true;
    QTest::newRow("words in table cells") << QByteArray("<table><tr><td>Hello</td><td>folks, see</td></tr></table>")
                                          << true;
    QTest::newRow("entities decoded") << QByteArray("<p>Hello&#32;folks,&nbsp;see</p>") << true;
    // The paragraphs contain the letters "Hello folks, see", but the last word is "seeing". Words
    // have to match as a whole.
    QTest::newRow("another word") << QByteArray("<p>Hello folks</p><p>, seeing</p>") << false;
    QTest::newRow("preview: shown and in the form") << "<div>Hello folks, see example.com</div>" + form << false;
    QTest::newRow("refused post: only in the form") << "<p>Too short.</p>" + form << false;
    QTest::newRow("in an editing surface") << QByteArray("<div contenteditable>Hello folks, see</div>") << false;
    // The frame becomes an editor when its load handler turns on design mode. The visible
    // paragraph alone would match, but text held in an editor marks the page as one still being
    // written.
    QTest::newRow("shown and in an editor's frame")
        << QByteArray("<p>Hello folks, see</p><iframe srcdoc=\"<body>Hello folks, see</body>\" "
                      "onload=\"this.contentDocument.designMode='on'\"></iframe>")
        << false;
    QTest::newRow("hidden") << QByteArray("<div style=\"display:none\">Hello folks, see</div>") << false;
    QTest::newRow("in a script") << QByteArray("<script>var s = 'Hello folks, see';</script>") << false;
}

void TestAutoInsert::pageAfterTheInsertion()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, watched);

    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    // Set and loaded after the insertion, so that this page is the first one the armed checks
    // examine.
    m_server.setPage(u"/after"_qs, page(body.constData(), "After"));
    QVERIFY(load(u"/after"_qs));
    // The editor's frame switches to design mode once it has loaded.
    WAIT_COMPARE(m_autoInsert->postedMessageChecksInFlight(), 0, browserTimeout);
    // A match adds one address and ends the checks. Without a match one of the four is used up and
    // 3 remain.
    QCOMPARE(m_watched.size(), watched ? 1 : 0);
    QCOMPARE(m_autoInsert->pendingPostChecks(), watched ? 0 : 3);
}

// A page of another site after the insertion (here the same server under
// another host name) is not watched, whatever it shows, and uses up a check.
void TestAutoInsert::otherSiteShowingTheMessageIsNotWatched()
{
    QVERIFY(load(u"/post"_qs));
    QCOMPARE(runAutoInsert(), 1);
    // Same path and port as the usual page and the same content, so the host name is the one thing
    // that can make the difference.
    QUrl elsewhere(m_server.url(u"/thanks"_qs));
    elsewhere.setHost(u"localhost"_qs);
    QVERIFY(m_bench->load(elsewhere));
    WAIT_COMPARE(m_autoInsert->postedMessageChecksInFlight(), 0, browserTimeout);
    QCOMPARE(m_autoInsert->pendingPostChecks(), 3);
    QCOMPARE(m_watched.size(), 0);
    // The same page under the original host name matches with one of the three remaining checks,
    // so the refusal before it did not end the watching.
    QVERIFY(load(u"/thanks"_qs));
    WAIT_COMPARE(m_watched.size(), 1, browserTimeout);
    QCOMPARE(m_watched.constFirst(), QUrl(m_server.url(u"/thanks"_qs)));
}

// Provides main() for the test class. The .moc file is included after it because a class with
// Q_OBJECT declared in a .cpp file needs its generated code compiled in the same file.
QUORVANT_TEST_WIDGETS_MAIN(TestAutoInsert)
#include "test_auto_insert.moc"
