#include <QApplication>

#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "TestMain.h"

#include "ui/BrowserProfile.h"
#include "ui/ExternalOpen.h"
#include "ui/GuardedPage.h"
#include "ui/MessageBox.h"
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

const QStringList fieldIds{u"subject"_s, u"user"_s, u"pass"_s, u"message"_s};

// A page whose login field is really another site's, in a frame: whatever is
// typed there is reported to the page in `got`.
const QByteArray framedPage = R"html(<!DOCTYPE html>
<html><body style="margin:0"><script>var got = ''; addEventListener('message', function (e) { got = e.data; });</script>
<iframe id="frame" style="border:0;width:300px;height:100px" src="%1" onload="window.frameLoaded = true"></iframe>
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

    bool load(const QString &url)
    {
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
    void paste(int index)
    {
        const bool known = index >= 0 && index < int(m_texts.size());
        m_commands->paste(index, known ? m_texts[index] : u"unknown field"_s, m_forum);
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
        QCOMPARE(evaluate(u"(function(){ for (const f of document.querySelectorAll('input,textarea')) f.value='';"
                          " document.getElementById('%1').focus(); return document.activeElement.id; })()"_s.arg(id))
                     .toString(),
                 id);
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
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 30000);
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
    }

    void cleanup()
    {
        setQuestionHandler({});
    }

    void cleanupTestCase()
    {
        m_commands.reset();
        m_window.reset();
    }

    void pasteIntoTheFocusedField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("arrives");
        const QString subject = u"Sale (50% off) ~ a+b^c {x} [y] Ünïcödé ñ 日本語 👍"_s;
        QTest::newRow("subject") << 0 << subject << subject;
        QTest::newRow("user name") << 1 << u"Bjørn_99"_s << u"Bjørn_99"_s;
        QTest::newRow("password") << 2 << u"p@ss|w0rd%~+^{}"_s << u"p@ss|w0rd%~+^{}"_s;
        QTest::newRow("message")
            << 3 << u"<a href=\"http://x.example/\">link</a>\r\nline two\rline three\nend\r\n\r\n"_s
            << u"<a href=\"http://x.example/\">link</a>\nline two\nline three\nend\n\n"_s;
    }
    void pasteIntoTheFocusedField()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, arrives);
        m_texts.fill(QString());
        m_texts[size_t(index)] = text;
        const QString id = fieldIds.at(index);
        focusFieldThenButton(id);

        paste(index);
        // The browser has the keyboard again.
        QCOMPARE(QApplication::focusWidget(), m_view->focusProxy());
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue(id), arrives, 10000);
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
        paste(1);
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue(u"subject"_s), u"name"_s, 10000);
    }

    void loginGoesOnlyToTheForumsSite_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pageHost");
        QTest::addColumn<QString>("forum");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("typed");
        QTest::newRow("password, the forum's host") << 2 << u"forum.localhost"_s << u"http://forum.localhost/f"_s
                                                    << false << false << true;
        QTest::newRow("password, another host of the site")
            << 2 << u"login.forum.localhost"_s << u"http://www.forum.localhost/post"_s << false << false << true;
        QTest::newRow("password, another site, refused")
            << 2 << u"evil.localhost"_s << u"http://forum.localhost/f"_s << false << true << false;
        QTest::newRow("user name, another site, refused")
            << 1 << u"evil.localhost"_s << u"http://forum.localhost/f"_s << false << true << false;
        QTest::newRow("password, another site, agreed")
            << 2 << u"evil.localhost"_s << u"http://forum.localhost/f"_s << true << true << true;
        QTest::newRow("password, a site named like the forum")
            << 2 << u"forum.localhost.evil.localhost"_s << u"http://forum.localhost/"_s << false << true << false;
        QTest::newRow("password, no forum selected") << 2 << u"forum.localhost"_s << QString() << false << true
                                                     << false;
    }
    void loginGoesOnlyToTheForumsSite()
    {
        QFETCH(int, index);
        QFETCH(QString, pageHost);
        QFETCH(QString, forum);
        QFETCH(bool, agree);
        QFETCH(bool, asked);
        QFETCH(bool, typed);
        QVERIFY(load(urlAt(pageHost, u"/post"_s)));
        m_forum = forum;
        m_agree = agree;
        m_texts = {u"S"_s, u"the-user"_s, u"the-secret"_s, u"M"_s};
        const QString id = fieldIds.at(index);
        focusFieldThenButton(id);

        paste(index);
        if (asked) {
            QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, 10000);
            // The question names the page's host.
            QVERIFY2(m_questions.first().contains(u"page at "_s + pageHost), qPrintable(m_questions.first()));
        }
        // The subject is typed without a check, after the command above:
        // had that typed anything, it would stand before the "S".
        paste(0);
        QTRY_VERIFY_WITH_TIMEOUT(fieldValue(id).endsWith(u"S"_s), 10000);
        QCOMPARE(fieldValue(id), (typed ? m_texts[size_t(index)] : QString()) + u"S"_s);
        QCOMPARE(m_questions.size(), asked ? 1 : 0);
    }

    void passwordDoesNotGoIntoAFrameOfAnotherSite()
    {
        // The forum's own page, but the field clicked is another site's frame.
        m_server.setPage(u"/framed"_s, QByteArray(framedPage).replace("%1", urlAt(u"evil.localhost"_s, u"/frame"_s).toUtf8()));
        m_server.setPage(u"/frame"_s, framePage);
        QVERIFY(load(urlAt(u"forum.localhost"_s, u"/framed"_s)));
        m_forum = u"http://forum.localhost/"_s;
        m_texts = {u"S"_s, u"the-user"_s, u"the-secret"_s, u"M"_s};
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(u"window.frameLoaded === true"_s).toBool(), 10000);
        // A real click into the frame's field gives it the focus.
        QWidget *input = m_view->focusProxy();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(100, 30));
                return evaluate(u"document.activeElement && document.activeElement.id"_s).toString() == u"frame"_s;
            }(),
            10000);
        m_pasteButton->setFocus(Qt::MouseFocusReason);

        paste(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, 10000);
        QVERIFY2(m_questions.first().contains(u"page at forum.localhost"_s), qPrintable(m_questions.first()));
        paste(0);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(u"got"_s).toString(), u"S"_s, 10000);
    }

    void indexOutsideTheRangeDoesNothing()
    {
        QVERIFY(load(m_server.url(u"/post"_s)));
        m_texts = {u"S"_s, u"U"_s, u"P"_s, u"M"_s};
        focusFieldThenButton(u"message"_s);
        paste(4);
        paste(-1);
        QVERIFY(m_pasteButton->hasFocus());
        // Commands are delivered in order: had the ones above typed anything,
        // it would come before this.
        paste(0);
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue(u"message"_s), u"S"_s, 10000);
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
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 15));
                return evaluate(u"document.activeElement.id"_s).toString() == u"field"_s;
            }(),
            10000);
        m_pasteButton->setFocus(Qt::MouseFocusReason);
        paste(0);
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue(u"field"_s), u"S"_s, 10000);
        // A click of the user's own is asked about; what the page tried
        // before it was not.
        QTest::mouseClick(m_view->focusProxy(), Qt::LeftButton, {}, QPoint(20, 45));
        QTRY_COMPARE_WITH_TIMEOUT(m_questions.size(), 1, 10000);
        QVERIFY2(m_questions.first().contains(u"Address: quorvant-test:sentinel"_s), qPrintable(m_questions.first()));
        QCOMPARE(opened, QList<QUrl>{QUrl(u"quorvant-test:sentinel"_s)});
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestPaste)
#include "test_paste.moc"
