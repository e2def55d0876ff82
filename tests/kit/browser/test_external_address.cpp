/*
 * Checks what becomes of addresses that belong to other programs, partly by calling the judging
 * functions directly and partly by real clicks on pages served from loopback. Three recorders take
 * the place of the outside world: the question handler keeps each text and answers with m_agree,
 * the open handler keeps what is handed to the desktop, and recordEngineOpen catches what the
 * engine would open by itself. They are installed once for the run and emptied before each case,
 * which also gets a fresh page. Several cases end with a click on a sentinel link, whose question
 * marks the point where earlier clicks have been dealt with.
 */
#include <QApplication>

#include "ExternalAddressPages.h"
#include "LoopbackHttpServer.h"
#include "PageScript.h"
#include "TestMain.h"

#include "kit/browser/BrowserProfile.h"
#include "kit/browser/ExternalAddress.h"
#include "kit/widgets/ExternalOpen.h"
#include "kit/browser/GuardedPage.h"
#include "kit/browser/PopupBrowserWindow.h"
#include "kit/widgets/MessageBox.h"

#include <QDesktopServices>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;


// Addresses the browser does not show itself, on a real browser page.
class TestExternalAddress : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_server;
    // One view serves the whole run and init() changes the page inside it. The pop-up case passes
    // its own view to load() and click() instead.
    std::unique_ptr<QWebEngineView> m_view;
    QStringList m_questions;
    // Addresses that got past the question, in the form given to the desktop, so mail attachments
    // are already gone from them.
    QList<QUrl> m_opened;
    // Filled through the QDesktopServices handlers; an entry means the engine went round the
    // question.
    QList<QUrl> m_engineOpened;
    // Read at the moment a question comes up, so a change counts from the next question on.
    bool m_agree = false;

    // Returns the success flag of the first loadFinished, or false after 20 seconds without one.
    // The spy is made before the load starts so that the signal cannot be missed. A null view
    // means m_view.
    bool load(const QString &path, QWebEngineView *view = nullptr)
    {
        view = view ? view : m_view.get();
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        view->load(QUrl(m_server.url(path)));
        return loaded.wait(20000) && loaded.first().first().toBool();
    }

    // A real click of the user on the element.
    bool click(const QString &id, QWebEngineView *view = nullptr)
    {
        view = view ? view : m_view.get();
        // Gives a point 10 pixels in from the left edge and halfway down, in page coordinates,
        // which match the widget's while the page is neither zoomed nor scaled. With the usual
        // body margin of 8 and links 24 high, the first link of the hostile page gives (18, 20).
        const QString script = u"(function(){ var r = document.getElementById('%1').getBoundingClientRect();"
                               " return [r.left + 10, r.top + r.height / 2]; })()"_s;
        const QVariantList box = evaluateInPage(view, script.arg(id)).toList();
        // An id that is not on the page gives no pair of numbers, and the caller's QVERIFY then
        // fails instead of a click landing somewhere else.
        if (box.size() != 2)
            return false;
        // QWebEngineView takes its input through the inner widget behind focusProxy(), so the
        // click is sent there. It reaches the page as user input, which a click made by script
        // would not.
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {},
                          QPoint(int(box.at(0).toDouble()), int(box.at(1).toDouble())));
        return true;
    }

    // The addresses named by the questions asked so far.
    QStringList askedAbout() const
    {
        QStringList addresses;
        for (const QString &question : m_questions)
            addresses.append(question.section(u"Address: "_s, 1).section(u"\r\n"_s, 0, 0));
        return addresses;
    }

public Q_SLOTS:
    // What the engine itself would hand to xdg-open.
    void recordEngineOpen(const QUrl &url) { m_engineOpened.append(url); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.setPage(u"/hostile"_s, hostilePage);
        m_server.setPage(u"/unasked"_s, unaskedPage);
        m_server.setPage(u"/marker"_s, "<html><body>marker</body></html>");
        // Both paths lead to another program's address, so a window opened on them never gets a
        // page of its own; emptyPopupClosesItself() relies on this.
        m_server.setRedirect(u"/to-ssh"_s, u"ssh://attacker@127.0.0.1/redirected"_s);
        m_server.setRedirect(u"/to-desktop"_s, u"sftp://127.0.0.1/home/x/run.desktop"_s);
        // The slot is looked up by name, so recordEngineOpen must remain a slot taking one QUrl.
        // Each scheme used in links here needs its entry, or an address let through by the engine
        // would start a real program unseen.
        for (const char *scheme : {"ssh", "smb", "sftp", "mailto", "quorvant-test", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "recordEngineOpen");
        setExternalOpenHandler([this](const QUrl &url) { m_opened.append(url); });
        // Answers at once without showing a box, so no case stands still waiting for a user.
        setQuestionHandler([this](const MessageBoxRequest &request) {
            m_questions.append(request.text);
            return m_agree;
        });
        m_view = std::make_unique<QWebEngineView>();
        m_view->resize(500, 400);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void init()
    {
        // A fresh page for every case; the last one goes, with its timers.
        const QPointer<QWebEnginePage> last = m_view->page();
        // setPage may itself delete the old page if the view owns it; the QPointer is then null
        // and the delete does nothing. The recorders are emptied after that, so nothing the old
        // page caused while going stays in them.
        m_view->setPage(new GuardedPage(browserProfile(), m_view.get()));
        delete last.data();
        m_questions.clear();
        m_opened.clear();
        m_engineOpened.clear();
        m_agree = false;
    }

    void cleanupTestCase()
    {
        // Both handlers capture this object and must be taken out before it is destroyed.
        setQuestionHandler({});
        setExternalOpenHandler({});
        m_view.reset();
        // The same schemes as in initTestCase(); the two lists have to be changed together.
        for (const char *scheme : {"ssh", "smb", "sftp", "mailto", "quorvant-test", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void verdict_data()
    {
        QTest::addColumn<QString>("address");
        // True stands for the verdict Never; the other verdicts are not told apart here.
        QTest::addColumn<bool>("never");
        QTest::newRow("ssh") << u"ssh://user@host/"_s << false;
        QTest::newRow("mailto") << u"mailto:a@example.com"_s << false;
        QTest::newRow("custom scheme") << u"quorvant-test:abc"_s << false;
        // The last part of the path has no dot before "desktop", so it is a plain name and not a
        // desktop file.
        QTest::newRow("a path merely named desktop") << u"sftp://host/home/desktop"_s << false;
        QTest::newRow("smb share") << u"smb://host/share/readme.txt"_s << true;
        QTest::newRow("smb in capitals") << u"SMB://host/share"_s << true;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << true;
        QTest::newRow("desktop file elsewhere") << u"sftp://host/x/run.desktop"_s << true;
        QTest::newRow("desktop file in capitals") << u"quorvant-test:/tmp/RUN.DESKTOP"_s << true;
        // %70 is the letter p, so the name is run.desktop once decoded. This row and the two below
        // it want the name found despite escapes, a slash at the end, or a query and fragment
        // behind it.
        QTest::newRow("desktop file escaped") << u"quorvant-test:/tmp/run.deskto%70"_s << true;
        QTest::newRow("desktop file and a slash") << u"nfs://host/run.desktop/"_s << true;
        QTest::newRow("desktop file and a query") << u"davs://host/run.desktop?x=1#y"_s << true;
    }
    void verdict()
    {
        QFETCH(QString, address);
        QFETCH(bool, never);
        const QUrl url(address);
        QCOMPARE(judgeExternalAddress(url) == ExternalVerdict::Never, never);
    }

    void schemesTheBrowserShows()
    {
        // Capitals must not matter, hence HTTPS. The scheme file is one the browser shows,
        // although verdict() expects Never for a file address that would be handed out.
        for (const char *scheme : {"http", "HTTPS", "about", "data", "blob", "file", "view-source"})
            QVERIFY2(browserShowsScheme(QString::fromLatin1(scheme)), scheme);
        // An address without a scheme has an empty one, which counts as not shown.
        for (const char *scheme : {"ssh", "mailto", "smb", "tel", "irc", "steam", "quorvant-test", ""})
            QVERIFY2(!browserShowsScheme(QString::fromLatin1(scheme)), scheme);
    }

    void mailAttachmentsAreDropped_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("handedOver");
        // %26 is an ampersand inside the body text. It must stay escaped, or the body would end at
        // b and c would become a field of its own.
        QTest::newRow("attach and attachment") << u"mailto:a@example.com?subject=Hi%20you&attach=/home/me/.ssh/id_rsa"
                                                  "&attachment=file:///etc/shadow&body=b%26c"_s
                                               << u"mailto:a@example.com?subject=Hi%20you&body=b%26c"_s;
        // Field names are compared decoded and without regard to case: %61 is a and %74 is t, so
        // all three name an attachment and cc alone is left.
        QTest::newRow("names in capitals and escaped")
            << u"mailto:a@example.com?ATTACH=/a&Att%61chment=/b&at%74ach=/c&cc=d@example.com"_s
            << u"mailto:a@example.com?cc=d@example.com"_s;
        // A semicolon separates fields as an ampersand does; otherwise the attachment would pass
        // as part of the subject.
        QTest::newRow("fields split at semicolons") << u"mailto:a@example.com?subject=x;attach=/a"_s
                                                    << u"mailto:a@example.com?subject=x"_s;
        // When no field is left, the question mark goes too.
        QTest::newRow("only an attachment") << u"mailto:a@example.com?attach=/home/me/.ssh/id_rsa"_s
                                            << u"mailto:a@example.com"_s;
        // The name of a field decides, not its value, so a subject that reads "attach" is kept.
        QTest::newRow("nothing to drop") << u"mailto:a@example.com?subject=attach"_s
                                         << u"mailto:a@example.com?subject=attach"_s;
        QTest::newRow("other schemes as they are") << u"quorvant-test:x?attach=/a"_s << u"quorvant-test:x?attach=/a"_s;
    }
    void mailAttachmentsAreDropped()
    {
        QFETCH(QString, address);
        QFETCH(QString, handedOver);
        // Compared fully encoded, since a decoded text would hide whether %26 had survived.
        QCOMPARE(addressForDesktop(QUrl(address)).toString(QUrl::FullyEncoded), handedOver);
    }

    void questionNamesSiteSchemeAndAddress()
    {
        const QUrl address(u"ssh://attacker@host.example:2222/x?y=1"_s);
        // The address must appear whole, with user name, port and query, so that the user sees
        // what would be handed over. Of the asking page, the scheme and host are looked for.
        const QString fromPage = externalAddressQuestion(QUrl(u"https://forum.example:8443/t/1"_s), address);
        for (const QString &part : {u"https://forum.example"_s, u"ssh"_s, u"ssh://attacker@host.example:2222/x?y=1"_s})
            QVERIFY2(fromPage.contains(part), qPrintable(fromPage));
        // A page such as about:blank has no host to show, so the question names it by its address.
        const QString blank = externalAddressQuestion(QUrl(u"about:blank"_s), address);
        QVERIFY2(blank.contains(u"page at about:blank"_s), qPrintable(blank));
    }

    void clickedLinksAskFirst_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("asked");  // empty: nothing asked
        QTest::addColumn<QString>("opened"); // handed to the desktop
        const QString ssh = u"ssh://attacker@127.0.0.1:2222/"_s;
        const QString custom = u"quorvant-test:payload?x=1"_s;
        QTest::newRow("ssh, refused") << u"ssh"_s << false << ssh << QString();
        QTest::newRow("ssh, agreed") << u"ssh"_s << true << ssh << ssh;
        QTest::newRow("custom scheme, agreed") << u"custom"_s << true << custom << custom;
        // The question shows the address as the page wrote it, attachments included, while the
        // desktop gets the shortened one.
        QTest::newRow("mail with attachments, agreed")
            << u"mail"_s << true
            << u"mailto:boss@example.com?subject=Hi%20there&attach=/home/me/.ssh/id_rsa&ATTACHMENT=file:///etc/shadow"
               "&body=x"_s
            << u"mailto:boss@example.com?subject=Hi%20there&body=x"_s;
        // An address set by script is asked about here because the script runs on the user's
        // click; scriptsWithoutAClickAskNothing() covers the other case.
        QTest::newRow("script on a click") << u"script"_s << false << u"quorvant-test:from-script"_s << QString();
        // An address loaded into a frame is dropped without a question, even on a click.
        QTest::newRow("frame on a click") << u"frame"_s << true << QString() << QString();
        // From here down the links have the verdict Never, so there is neither a question nor
        // anything handed over.
        QTest::newRow("smb desktop file") << u"smb"_s << true << QString() << QString();
        QTest::newRow("smb file") << u"smbPlain"_s << true << QString() << QString();
        QTest::newRow("desktop file over sftp") << u"desktop"_s << true << QString() << QString();
        QTest::newRow("escaped desktop file") << u"escapedDesktop"_s << true << QString() << QString();
    }
    void clickedLinksAskFirst()
    {
        QFETCH(QString, id);
        QFETCH(bool, agree);
        QFETCH(QString, asked);
        QFETCH(QString, opened);
        QVERIFY(load(u"/hostile"_s));
        m_agree = agree;
        QVERIFY(click(id));
        // A second click, on a link that is asked about: what the first
        // one started reached the browser before it.
        if (!asked.isEmpty())
            WAIT_COMPARE(askedAbout().size(), 1, 10000);
        // The first question, if one was due, has had its answer by now. The sentinel is refused,
        // so m_opened can hold nothing but the address of the first link.
        m_agree = false;
        QVERIFY(click(u"sentinel"_s));
        QStringList expectedAsked{u"quorvant-test:sentinel"_s};
        if (!asked.isEmpty())
            expectedAsked.prepend(asked);
        // The ssh row waits for two questions, ssh and then the sentinel; the smb row waits for
        // the sentinel alone. A question too many from the first click would come before the
        // sentinel's and show up in the comparison below.
        WAIT_COMPARE(askedAbout().size(), expectedAsked.size(), 10000);
        QCOMPARE(askedAbout(), expectedAsked);
        QStringList handed;
        for (const QUrl &url : m_opened)
            handed.append(url.toString(QUrl::FullyEncoded));
        QCOMPARE(handed, opened.isEmpty() ? QStringList() : QStringList{opened});
        // The engine hands nothing over by itself.
        QCOMPARE(m_engineOpened, QList<QUrl>());
        // The question names the page's site.
        for (const QString &question : m_questions)
            QVERIFY2(question.contains(u"page at http://127.0.0.1"_s), qPrintable(question));
    }

    void typedAddressesOpenNothing()
    {
        QVERIFY(load(u"/hostile"_s));
        m_agree = true;
        // The engine drops them before any page class sees them.
        m_view->load(QUrl(u"smb://127.0.0.1/share/payload.desktop"_s));
        m_view->load(QUrl(u"quorvant-test:typed"_s));
        // The hostile page must still be in the view for this click to find the link, so it also
        // shows that the two loads left the page alone.
        QVERIFY(click(u"sentinel"_s));
        WAIT_COMPARE(askedAbout(), QStringList{u"quorvant-test:sentinel"_s}, 10000);
        // With m_agree still true the sentinel is handed over, which shows that opening works in
        // this case and that the typed addresses were not merely refused.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(u"quorvant-test:sentinel"_s)});
        QCOMPARE(m_engineOpened, QList<QUrl>());
    }

    void scriptsWithoutAClickAskNothing()
    {
        // The page's own try ends its load.
        QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
        // load() is not used, because it would demand a successful load and the attempt of the
        // page itself cuts the load short.
        m_view->load(QUrl(m_server.url(u"/unasked"_s)));
        QVERIFY(loaded.wait(20000));
        // The frame is added right after the script's attempt, so a request for /marker means the
        // attempt has been made.
        WAIT_VERIFY(m_server.requestCount(u"/marker"_s) > 0, 10000);
        QVERIFY(click(u"custom"_s));
        // The click's question stands alone in the list, so the ssh attempt of the script asked
        // nothing.
        WAIT_COMPARE(askedAbout(), QStringList{u"quorvant-test:clicked"_s}, 10000);
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(m_engineOpened, QList<QUrl>());
    }

    void popupWithAPageStaysOpen()
    {
        // A pop-up showing a page asks about its links as any page does,
        // and stays open whatever the answer.
        QPointer<PopupBrowserWindow> popup = new PopupBrowserWindow(browserProfile());
        // Deletes the window also when a failed check leaves the function early. If the window has
        // deleted itself, the pointer is null and nothing happens.
        const auto closePopup = qScopeGuard([&] { delete popup.data(); });
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup.data()));
        QVERIFY(load(u"/hostile"_s, popup.data()));
        QVERIFY(click(u"ssh"_s, popup.data()));
        WAIT_COMPARE(askedAbout(), QStringList{u"ssh://attacker@127.0.0.1:2222/"_s}, 10000);
        QVERIFY(click(u"smb"_s, popup.data()));
        QVERIFY(click(u"sentinel"_s, popup.data()));
        // Three links were clicked, but the smb one has the verdict Never, so ssh and the sentinel
        // make two questions.
        WAIT_COMPARE(askedAbout().size(), 2, 10000);
        // The pointer is tested first because a window that closed itself may already be deleted.
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->url(), QUrl(m_server.url(u"/hostile"_s)));
        QCOMPARE(m_opened, QList<QUrl>());
    }

    void emptyPopupClosesItself_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("asked"); // empty: nothing asked
        QTest::newRow("redirected to ssh") << u"/to-ssh"_s << u"ssh://attacker@127.0.0.1/redirected"_s;
        QTest::newRow("redirected to a desktop file") << u"/to-desktop"_s << QString();
    }
    void emptyPopupClosesItself()
    {
        // A pop-up opened on the user's click, whose page is redirected to
        // another program's address, asks on that click as its opener would
        // have, and leaves no empty window behind whatever the answer.
        QFETCH(QString, target);
        QFETCH(QString, asked);
        // The cast holds because init() puts a GuardedPage into the view before each case.
        auto *opener = static_cast<GuardedPage *>(m_view->page());
        QPointer<PopupBrowserWindow> popup;
        const QMetaObject::Connection opening = connect(
            opener, &QWebEnginePage::newWindowRequested, this,
            [&](QWebEngineNewWindowRequest &request) { popup = PopupBrowserWindow::open(opener, request); });
        // The page lives on until the next init(), while the connected lambda refers to local
        // variables. The connection must therefore end together with this function, on a failed
        // check as well.
        const auto closePopup = qScopeGuard([&] {
            disconnect(opening);
            delete popup.data();
        });
        // window.open runs inside the click handler, so the engine counts the new window as wanted
        // by the user.
        m_server.setPage(u"/opener"_s, "<html><body><button id='open' style='width:300px;height:30px' onclick=\"window.open('"
                                           + target.toLatin1() + "')\">open</button></body></html>");
        QVERIFY(load(u"/opener"_s));
        QVERIFY(click(u"open"_s));
        // This wait has to come before the next one: popup is null from the start, and testing for
        // null first would pass before any window had opened. The count can be exactly 1 because
        // each row has its own target.
        WAIT_VERIFY(m_server.requestCount(target) == 1, 10000);
        // The pointer turns null when the window is destroyed, so a window merely hidden would
        // fail here.
        WAIT_VERIFY(popup.isNull(), 10000);
        QCOMPARE(askedAbout(), asked.isEmpty() ? QStringList() : QStringList{asked});
        QCOMPARE(m_opened, QList<QUrl>());
        QCOMPARE(m_engineOpened, QList<QUrl>());
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestExternalAddress)
#include "test_external_address.moc"
