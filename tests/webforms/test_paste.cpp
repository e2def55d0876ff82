#include <QApplication>

#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "TestMain.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/widgets/ExternalOpen.h"
#include "kit/browser/GuardedPage.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/PasteCommands.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray formPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Post</title></head><body>
<form>
<input id="subject" type="text" name="subject">
<input id="user" type="text" name="user">
<input id="pass" type="password" name="pass">
<textarea id="message" name="message" rows="5" cols="40"></textarea>
</form>
</body></html>)";

// The order is that of the command indexes, and m_texts follows it too: index 2 is the password in
// both.
const QStringList fieldIds{u"subject"_s, u"user"_s, u"pass"_s, u"message"_s};

// A page whose login field is really another site's, in a frame: whatever is
// typed there is reported to the page in `got`. %0 and %2 stand before and
// after the frame.
const QByteArray framedPage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><script>var got = ''; addEventListener('message', function (e) { got = e.data; });</script>
%0<iframe id="frame" style="border:0;width:300px;height:100px" src="%1" onload="window.frameLoaded = true"></iframe>%2
</body></html>)html";

// The forum's login field, and another site's frame below it into which the
// page moves the focus a moment after the field gets it back.
const QByteArray focusThiefPage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><script>var got = ''; addEventListener('message', function (e) { got = e.data; });
var delay = -1;
function steal() {
    if (delay < 0)
        return;
    var move = function () { document.getElementById('frame').focus(); };
    if (delay === 0)
        move();
    else
        setTimeout(move, delay);
}</script>
<iframe id="frame" style="display:block;border:0;width:300px;height:70px" src="%1" onload="window.frameLoaded = true"></iframe>
<input id="pass" type="password" style="display:block;width:250px;height:30px;margin:0" onfocus="steal()">
</body></html>)html";
const QByteArray framePage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><input id="f" style="width:250px;height:60px"
oninput="parent.postMessage(this.value, '*')"></body></html>)html";

// A page that answers typing by asking for another program.
const QByteArray opensOnInputPage = R"html(<!DOCTYPE html>
<html><body style="margin:0">
<input id="field" style="display:block;width:250px;height:30px;margin:0" oninput="location.href = 'quorvant-test:typed'">
<a id="sentinel" href="quorvant-test:sentinel" style="display:block;width:250px;height:30px">sentinel</a>
</body></html>)html";

// A frame of the same site whose text area gets the focus: the page's scripts
// do not reach into it, so the message is typed there.
const QByteArray framedTextAreaPage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><iframe id="frame" style="border:0;width:400px;height:200px" src="/inner"
onload="window.frameLoaded = true"></iframe></body></html>)html";
const QByteArray innerTextAreaPage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><textarea id="box" rows="8" cols="40"></textarea></body></html>)html";

// A long message as a converted one looks: markup, entities, runs of spaces,
// tabs, empty lines, characters outside ASCII, CR LF line breaks.
QString longMessage(int lines)
{
    QString text;
    for (int line = 1; line <= lines; ++line) {
        text += u"  Line %1:\t<a href=\"http://example.com/?a=1&amp;b=2\">link</a> &lt;b&gt;  two  spaces"_s.arg(line);
        text += line % 7 == 0 ? u" Ünïcödé 日本 👍\u00a0\r\n\r\n"_s : u"\r\n"_s;
    }
    return text;
}

} // namespace

class TestPaste : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    std::unique_ptr<QWidget> m_window;
    QWebEngineView *m_view = nullptr;
    QPushButton *m_pasteButton = nullptr;
    std::array<QString, 4> m_texts;
    std::unique_ptr<PasteCommands> m_commands;
    QString m_forum;
    bool m_agree = false;
    QStringList m_questions;
    QStringList m_boxes;

    bool load(const QString &url)
    {
        // The spy exists before the load starts, so the signal cannot be missed. A timeout and a
        // failed load both give false.
        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->load(QUrl(url));
        return loaded.wait(20000) && loaded.first().first().toBool();
    }

    // The server's address under another host name; every "*.localhost"
    // name reaches the loopback server.
    QString urlAt(const QString &host, const QString &path) const
    {
        return u"http://%1:%2%3"_s.arg(host).arg(m_server.port()).arg(path);
    }

    // A paste button's command, given the text of its box as the window does.
    void paste(PasteField field)
    {
        const auto index = static_cast<std::size_t>(field);
        const bool known = index < m_texts.size();
        m_commands->paste(field, known ? m_texts[index] : u"unknown field"_s, m_forum);
    }

    // Runs a script in the page and waits for its result.
    QVariant evaluate(const QString &script)
    {
        return evaluateInPage(m_view, script);
    }

    QString fieldValue(const QString &id)
    {
        return evaluate(u"document.getElementById('%1').value"_s.arg(id)).toString();
    }

    // The user clicks into a field of the page, then on a paste button, which
    // takes the keyboard focus away from the browser.
    void focusFieldThenButton(const QString &id)
    {
        // Emptying every field first keeps text from an earlier row or test out of the comparison.
        // The script returns the id that really has the focus.
        QCOMPARE(evaluate(u"(function(){ for (const f of document.querySelectorAll('input,textarea')) f.value='';"
                          " document.getElementById('%1').focus(); return document.activeElement.id; })()"_s.arg(id))
                     .toString(),
                 id);
        // This moves only the widget focus; the page still remembers its active element, and that
        // is where the paste should land.
        m_pasteButton->setFocus(Qt::MouseFocusReason);
        QVERIFY(m_pasteButton->hasFocus());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setPage(u"/post"_s, formPage);
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_view = new QWebEngineView;
        m_pasteButton = new QPushButton(u"Paste"_s);
        layout->addWidget(m_view);
        layout->addWidget(m_pasteButton);
        m_window->resize(640, 480);

        m_commands = std::make_unique<PasteCommands>(m_view);

        QSignalSpy loaded(m_view, &QWebEngineView::loadFinished);
        m_view->load(QUrl(m_server.url(u"/post"_s)));
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        WAIT_COMPARE(loaded.size(), 1, 30000);
        QCOMPARE(loaded.at(0).at(0).toBool(), true);
        QVERIFY(m_view->focusProxy());
    }

    void init()
    {
        m_forum = m_server.url(u"/login"_s);
        m_agree = false;
        m_questions.clear();
        setQuestionHandler([this](const MessageBoxRequest &request) {
            m_questions.append(request.text);
            return m_agree;
        });
        m_boxes.clear();
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request.text); });
    }

    void cleanup()
    {
        setQuestionHandler({});
        setMessageBoxHandler({});
    }

    void cleanupTestCase()
    {
        // The commands were built on the view's raw pointer, so they go before the window that
        // deletes the view.
        m_commands.reset();
        m_window.reset();
    }

    void pasteIntoTheFocusedField_data()
    {
        QTest::addColumn<PasteField>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("arrives");
        const QString subject = u"Sale (50% off) ~ a+b^c {x} [y] Ünïcödé ñ 日本語 👍"_s;
        QTest::newRow("subject") << PasteField::Subject << subject << subject;
        QTest::newRow("user name") << PasteField::UserName << u"Bjørn_99"_s << u"Bjørn_99"_s;
        QTest::newRow("password") << PasteField::Password << u"p@ss|w0rd%~+^{}"_s << u"p@ss|w0rd%~+^{}"_s;
        QTest::newRow("message")
            << PasteField::Message << u"<a href=\"http://x.example/\">link</a>\r\nline two\rline three\nend\r\n\r\n"_s
            << u"<a href=\"http://x.example/\">link</a>\nline two\nline three\nend\n\n"_s;
    }
    void pasteIntoTheFocusedField()
    {
        QFETCH(PasteField, field);
        QFETCH(QString, text);
        QFETCH(QString, arrives);
        m_texts.fill(QString());
        m_texts[static_cast<std::size_t>(field)] = text;
        const QString id = fieldIds.at(static_cast<int>(field));
        focusFieldThenButton(id);

        paste(field);
        // The browser has the keyboard again.
        QCOMPARE(QApplication::focusWidget(), m_view->focusProxy());
        WAIT_COMPARE(fieldValue(id), arrives, 10000);
        // The forum's own page: nothing asked.
        QCOMPARE(m_questions, QStringList());
        for (const QString &other : fieldIds) {
            if (other != id)
                QCOMPARE(fieldValue(other), QString());
        }
    }

    void textGoesWhereThePageFocusIs()
    {
        // The command does not pick the field: the user-name text goes into
        // the subject field when that is the one clicked.
        m_texts = {u"subject"_s, u"name"_s, u"secret"_s, u"message"_s};
        focusFieldThenButton(u"subject"_s);
        paste(PasteField::UserName);
        WAIT_COMPARE(fieldValue(u"subject"_s), u"name"_s, 10000);
    }

    void loginGoesOnlyToTheForumsSite_data()
    {
        QTest::addColumn<PasteField>("field");
        QTest::addColumn<QString>("pageHost");
        QTest::addColumn<QString>("forum"); // {port}: the server's port
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("told"); // a message box says it was not typed
        QTest::addColumn<bool>("typed");
        auto row = [](const char *name, PasteField field, const QString &pageHost, const QString &forum, bool agree,
                      bool asked, bool told, bool typed) {
            QTest::newRow(name) << field << pageHost << forum << agree << asked << told << typed;
        };
        const QString forum = u"http://forum.localhost:{port}/f"_s;
        const PasteField pass = PasteField::Password;
        const PasteField user = PasteField::UserName;
        row("password, the forum's origin", pass, u"forum.localhost"_s, forum, false, false, false, true);
        row("user name, the forum's origin", user, u"forum.localhost"_s, forum, false, false, false, true);
        row("password, another host of the site", pass, u"login.forum.localhost"_s, forum, false, true, false, false);
        row("password, another port", pass, u"forum.localhost"_s, u"http://forum.localhost:1/f"_s, false, true, false,
            false);
        row("password, another port, agreed", pass, u"forum.localhost"_s, u"http://forum.localhost:1/f"_s, true, true,
            false, true);
        row("password, https forum, page over http", pass, u"forum.localhost"_s, u"https://forum.localhost:{port}/f"_s,
            true, false, true, false);
        row("user name, https forum, page over http", user, u"forum.localhost"_s, u"https://forum.localhost/f"_s, true,
            false, true, false);
        row("password, another site, refused", pass, u"evil.localhost"_s, forum, false, true, false, false);
        row("user name, another site, refused", user, u"evil.localhost"_s, forum, false, true, false, false);
        row("password, another site, agreed", pass, u"evil.localhost"_s, forum, true, true, false, true);
        row("password, a site named like the forum", pass, u"forum.localhost.evil.localhost"_s, forum, false, true,
            false, false);
        row("password, no forum selected", pass, u"forum.localhost"_s, QString(), false, true, false, false);
    }
    void loginGoesOnlyToTheForumsSite()
    {
        QFETCH(PasteField, field);
        QFETCH(QString, pageHost);
        QFETCH(QString, forum);
        QFETCH(bool, agree);
        QFETCH(bool, asked);
        QFETCH(bool, told);
        QFETCH(bool, typed);
        QVERIFY(load(urlAt(pageHost, u"/post"_s)));
        m_forum = QString(forum).replace(u"{port}"_s, QString::number(m_server.port()));
        m_agree = agree;
        m_texts = {u"S"_s, u"the-user"_s, u"the-secret"_s, u"M"_s};
        const QString id = fieldIds.at(static_cast<int>(field));
        focusFieldThenButton(id);

        paste(field);
        if (asked) {
            WAIT_COMPARE(m_questions.size(), 1, 10000);
            // The question names the page's host.
            QVERIFY2(m_questions.first().contains(u"page at "_s + pageHost), qPrintable(m_questions.first()));
        }
        // The subject is typed without a check, after the command above:
        // had that typed anything, it would stand before the "S".
        paste(PasteField::Subject);
        WAIT_VERIFY(fieldValue(id).endsWith(u"S"_s), 10000);
        QCOMPARE(fieldValue(id), (typed ? m_texts[static_cast<std::size_t>(field)] : QString()) + u"S"_s);
        QCOMPARE(m_questions.size(), asked ? 1 : 0);
        QCOMPARE(m_boxes.size(), told ? 1 : 0);
        if (told)
            QVERIFY2(m_boxes.first().contains(u"not encrypted"_s), qPrintable(m_boxes.first()));
    }

    // A real click into the element at the point, until the page reports
    // the focus on the element of that id.
    bool clickInto(const QPoint &point, const QString &id)
    {
        QWidget *input = m_view->focusProxy();
        return waitUntil(
            [&] {
                QTest::mouseClick(input, Qt::LeftButton, {}, point);
                return evaluate(u"document.activeElement && document.activeElement.id"_s).toString() == id;
            },
            10000);
    }

    void passwordDoesNotGoIntoAFrameOfAnotherSite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("frame in the page") << QByteArray() << QByteArray();
        QTest::newRow("frame in an editable region") << QByteArray("<div contenteditable=\"true\">")
                                                     << QByteArray("</div>");
        QTest::newRow("frame in a page in design mode") << QByteArray()
                                                        << QByteArray("<script>document.designMode = 'on';</script>");
    }
    void passwordDoesNotGoIntoAFrameOfAnotherSite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // The forum's own page, but the field clicked is another site's frame.
        m_server.setPage(u"/framed"_s, QByteArray(framedPage)
                                           .replace("%0", before)
                                           .replace("%2", after)
                                           .replace("%1", urlAt(u"evil.localhost"_s, u"/frame"_s).toUtf8()));
        m_server.setPage(u"/frame"_s, framePage);
        QVERIFY(load(urlAt(u"forum.localhost"_s, u"/framed"_s)));
        m_forum = urlAt(u"forum.localhost"_s, u"/"_s);
        m_texts = {u"S"_s, u"the-user"_s, u"the-secret"_s, u"M"_s};
        WAIT_VERIFY(evaluate(u"window.frameLoaded === true"_s).toBool(), 10000);
        // A real click into the frame's field gives it the focus.
        QVERIFY(clickInto(QPoint(100, 30), u"frame"_s));
        m_pasteButton->setFocus(Qt::MouseFocusReason);

        paste(PasteField::Password);
        WAIT_COMPARE(m_questions.size(), 1, 10000);
        QVERIFY2(m_questions.first().contains(u"page at forum.localhost"_s), qPrintable(m_questions.first()));
        // The subject goes where the focus is: the frame got it, and only it.
        paste(PasteField::Subject);
        WAIT_COMPARE(evaluate(u"got"_s).toString(), u"S"_s, 10000);
    }

    void pageMovingTheFocusAfterTheCheckGetsNothing_data()
    {
        QTest::addColumn<int>("delay"); // ms after the field gets the focus back
        for (int delay : {0, 1, 2, 5, 10, 20, 50, 100})
            QTest::newRow(qPrintable(u"%1 ms"_s.arg(delay))) << delay;
    }
    void pageMovingTheFocusAfterTheCheckGetsNothing()
    {
        QFETCH(int, delay);
        m_server.setPage(u"/thief"_s, QByteArray(focusThiefPage)
                                          .replace("%1", urlAt(u"evil.localhost"_s, u"/frame"_s).toUtf8()));
        m_server.setPage(u"/frame"_s, framePage);
        QVERIFY(load(urlAt(u"forum.localhost"_s, u"/thief"_s)));
        m_forum = urlAt(u"forum.localhost"_s, u"/"_s);
        m_texts = {u"S"_s, u"the-user"_s, u"the-secret"_s, u"M"_s};
        WAIT_VERIFY(evaluate(u"window.frameLoaded === true"_s).toBool(), 10000);
        // The frame's field has had the focus once, so that moving the focus
        // into the frame lands in it; then the user clicks the login field.
        QVERIFY(clickInto(QPoint(100, 30), u"frame"_s));
        QVERIFY(clickInto(QPoint(100, 85), u"pass"_s));
        QCOMPARE(evaluate(u"delay = %1"_s.arg(delay)).toInt(), delay);
        m_pasteButton->setFocus(Qt::MouseFocusReason);

        paste(PasteField::Password);
        // The subject goes where the focus ended: wait until it is there.
        paste(PasteField::Subject);
        WAIT_VERIFY(evaluate(u"got"_s).toString().endsWith(u"S"_s)
                                     || fieldValue(u"pass"_s).endsWith(u"S"_s),
                                 10000);
        const QString frameGot = evaluate(u"got"_s).toString();
        QVERIFY2(!frameGot.contains(u"the-secret"_s), qPrintable(frameGot));
        // Either the password is in the forum's field, or the user was told
        // (the focus moved) or asked (it had moved before the check).
        const bool typed = fieldValue(u"pass"_s).startsWith(u"the-secret"_s);
        QVERIFY2(typed || m_boxes.size() == 1 || m_questions.size() == 1,
                 qPrintable(fieldValue(u"pass"_s) + u" | "_s + m_boxes.join(u" | "_s)));
    }

    void longMessageGoesIntoATextAreaInOneStep()
    {
        // Typed a line at a time, 300 lines give the page 600 input events
        // and as many steps to undo, each laying out the whole box again.
        QVERIFY(load(m_server.url(u"/post"_s)));
        const QString message = longMessage(300);
        QString arrives = message;
        arrives.replace(u"\r\n"_s, u"\n"_s);
        m_texts = {QString(), QString(), QString(), message};
        focusFieldThenButton(u"message"_s);
        // Inserted where the caret is, between what the box held.
        QCOMPARE(evaluate(u"(function () { var box = document.getElementById('message'); box.value = '[]';"
                          " box.setSelectionRange(1, 1); window.inputs = 0;"
                          " box.addEventListener('input', function () { ++inputs; }); return box.value; })()"_s)
                     .toString(),
                 u"[]"_s);
        paste(PasteField::Message);
        WAIT_COMPARE(fieldValue(u"message"_s).size(), arrives.size() + 2, 10000);
        QCOMPARE(fieldValue(u"message"_s), u"["_s + arrives + u"]"_s);
        QCOMPARE(evaluate(u"inputs"_s).toInt(), 1);
        // One step to undo, as a paste.
        QCOMPARE(evaluate(u"document.execCommand('undo'), document.getElementById('message').value"_s).toString(),
                 u"[]"_s);
        QCOMPARE(m_questions, QStringList());
    }

    void messageIsTypedInPartsWhereNoScriptReaches()
    {
        m_server.setPage(u"/framed"_s, framedTextAreaPage);
        m_server.setPage(u"/inner"_s, innerTextAreaPage);
        QVERIFY(load(m_server.url(u"/framed"_s)));
        WAIT_VERIFY(evaluate(u"window.frameLoaded === true"_s).toBool(), 10000);
        const QString inner = u"document.getElementById('frame').contentDocument.getElementById('box')"_s;
        QCOMPARE(evaluate(inner + u".focus(), document.activeElement.id"_s).toString(), u"frame"_s);
        m_pasteButton->setFocus(Qt::MouseFocusReason);

        const QString message = longMessage(120);
        QString arrives = message;
        arrives.replace(u"\r\n"_s, u"\n"_s);
        m_texts = {QString(), QString(), QString(), message};
        m_commands->setProgressDelay(0);
        const auto restore = qScopeGuard([this] { m_commands->setProgressDelay(300); });
        QSignalSpy status(m_commands.get(), &PasteCommands::statusText);
        paste(PasteField::Message);
        // A subject pasted right after comes after the whole message.
        m_texts[0] = u"S"_s;
        paste(PasteField::Subject);
        WAIT_COMPARE(evaluate(inner + u".value"_s).toString(), arrives + u"S"_s, 20000);

        // Progress in the status bar, growing, then the end.
        WAIT_VERIFY(!status.isEmpty() && status.last().at(1).toString() == u"Message typed"_s, 10000);
        QVERIFY2(status.size() >= 3, qPrintable(QString::number(status.size())));
        int last = -1;
        for (qsizetype i = 0; i + 1 < status.size(); ++i) {
            QCOMPARE(status.at(i).at(0).value<StatusPanel>(), StatusPanel::Status);
            const QString text = status.at(i).at(1).toString();
            QVERIFY2(text.startsWith(u"Typing the message: "_s) && text.endsWith(u'%'), qPrintable(text));
            const int percent = text.sliced(20).chopped(1).toInt();
            QVERIFY2(percent > last && percent < 100, qPrintable(text));
            last = percent;
        }
    }

    void indexOutsideTheRangeDoesNothing()
    {
        QVERIFY(load(m_server.url(u"/post"_s)));
        m_texts = {u"S"_s, u"U"_s, u"P"_s, u"M"_s};
        focusFieldThenButton(u"message"_s);
        paste(static_cast<PasteField>(4));
        paste(static_cast<PasteField>(-1));
        QVERIFY(m_pasteButton->hasFocus());
        // Commands are delivered in order: had the ones above typed anything,
        // it would come before this.
        paste(PasteField::Subject);
        WAIT_COMPARE(fieldValue(u"message"_s), u"S"_s, 10000);
    }

    void typingNeverOpensAnotherProgram()
    {
        // The program's own page class, which asks before another program
        // opens an address, right after the user's click or key.
        const QPointer<QWebEnginePage> last = m_view->page();
        m_view->setPage(new GuardedPage(browserProfile(), m_view));
        delete last.data();
        QList<QUrl> opened;
        setExternalOpenHandler([&opened](const QUrl &url) { opened.append(url); });
        const auto restore = qScopeGuard([] { setExternalOpenHandler({}); });
        m_server.setPage(u"/opens"_s, opensOnInputPage);
        QVERIFY(load(m_server.url(u"/opens"_s)));
        m_agree = true;
        m_texts = {u"S"_s, u"U"_s, u"P"_s, u"M"_s};

        // The user clicks into the field, then on Paste: the page sees
        // typing that it takes for the user's.
        WAIT_VERIFY(
            [&] {
                QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 15));
                return evaluate(u"document.activeElement.id"_s).toString() == u"field"_s;
            }(),
            10000);
        m_pasteButton->setFocus(Qt::MouseFocusReason);
        paste(PasteField::Subject);
        WAIT_COMPARE(fieldValue(u"field"_s), u"S"_s, 10000);
        // A click of the user's own is asked about; what the page tried
        // before it was not.
        QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 45));
        WAIT_COMPARE(m_questions.size(), 1, 10000);
        QVERIFY2(m_questions.first().contains(u"Address: quorvant-test:sentinel"_s), qPrintable(m_questions.first()));
        QCOMPARE(opened, QList<QUrl>{QUrl(u"quorvant-test:sentinel"_s)});
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestPaste)
#include "test_paste.moc"
