/*
 * Starts the whole program on a Wayland display, loads a form from a local HTTP server into its
 * browser pane and drives the two ways of putting text into that form. Paste goes to the field
 * that has the focus, Auto-Insert to the text area, and both results are read back by running
 * script in the page. The page answers asynchronously, so each step polls for its result before
 * the next one starts.
 */
#include <QApplication>

#include "NamedChild.h"
#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/SettingsStore.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/Form1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray formPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Post</title></head><body>
<form action="/posted" method="post">
<input id="subject" type="text" name="subject">
<textarea id="message" name="message" rows="5" cols="40"></textarea>
</form>
</body></html>)";

} // namespace

// The program as a native Wayland client (run by run_on_weston.sh): the main
// window shows, and Paste and Auto-Insert reach the page, none of which may
// depend on X11.
class TestWaylandSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps the test below from running; on another platform plugin it could
        // pass without showing anything about Wayland.
        QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
        // Has to be stored before startProgram, because the setting is about what opens at start.
        writeSetting(u"Settings"_s, u"showHelp"_s, u"0"_s);
        setMessageBoxHandler([](const MessageBoxRequest &request) { qWarning() << "message box:" << request.text; });
    }

    void mainWindowPasteAndAutoInsert()
    {
        LoopbackHttpServer server;
        server.setPage(u"/post"_s, formPage);
        StartedProgram program = startProgram();
        Form1 &window = *program.get();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));
        QVERIFY(window.windowHandle()->isExposed());

        child<BrowserPane>(window, "Frame2")->navigate(server.url(u"/post"_s));
        // The address box changes with the title, before the page is whole.
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>(window, "Text5")->text() == server.url(u"/post"_s)
                                     && evaluateInPage(child<QWebEngineView>(window, "WebBrowser1"),
                                                       u"document.readyState == 'complete' && "
                                                       "!!document.getElementById('message')"_s)
                                            .toBool(),
                                 30000);

        // Paste: the subject goes into the field the user clicked into.
        const QString subject = u"Wayland (50% off) ~ Ünïcödé 日本語"_s;
        child<QLineEdit>(window, "txtSubject")->setText(subject);
        // The comma expression focuses the field and then yields the id of the focused element, so
        // one call both acts for the user and shows that it worked. Paste depends on this focus.
        QCOMPARE(evaluateInPage(child<QWebEngineView>(window, "WebBrowser1"),
                                u"document.getElementById('subject').focus(), document.activeElement.id"_s)
                     .toString(),
                 u"subject"_s);
        child<QPushButton>(window, "cmdPaste0")->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluateInPage(child<QWebEngineView>(window, "WebBrowser1"), u"document.getElementById('subject').value"_s).toString(), subject,
            20000);

        // Auto-Insert: the converted message lands in the text area.
        window.setMessageBody(u"See http://shop.example/ now"_s);
        child<QComboBox>(window, "cmbConvert")->setCurrentIndex(child<QComboBox>(window, "cmbConvert")->findText(u"html"_s));
        const QString expected = window.convertedOutgoingText();
        QVERIFY2(expected.contains(u"<a href="_s), qPrintable(expected));
        child<QPushButton>(window, "cmdMessage")->click();
        // Browsers normalise the line ends in a text area's value to LF, so the CR LF of the
        // converted text has to be replaced before comparing.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluateInPage(child<QWebEngineView>(window, "WebBrowser1"), u"document.getElementById('message').value"_s).toString(),
            QString(expected).replace(u"\r\n"_s, u"\n"_s), 20000);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestWaylandSession)
#include "test_wayland_session.moc"
