#include <QApplication>

#include "NamedChild.h"
#include "PageLoad.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "kit/widgets/MessageBox.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/Form1.h"
#include "ui/main/StartPage.h"
#include "webforms/AutoInsert.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

namespace {
// A page of the forums on a busy machine: the first pages after the forums
// start are slow to come (PHP and Node load their code then).
constexpr int pageTimeout = 60000;
} // namespace

// The real program against real forums on loopback (the "forums" fixture):
// log in in the program's browser, open the reply page, Auto-Insert, post the
// way the user would (the forum's own buttons), and see the thread watched by
// itself; a preview is not watched.
class TestForumsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mybbPreviewIsNotWatchedThePostIs();
    void nodebbComposerOutsideAFormIsFilledAndWatched();

private:
    struct Forum {
        QString name;
        QJsonObject info;
        QString url(const QString &key) const { return info.value(key).toString(); }
    };
    // forumctl.py with these arguments; its standard output.
    QByteArray forumctl(const QStringList &arguments);
    QString newTopic(const QString &forum, const QString &subject);
    QJsonArray posts(const QString &forum, const QString &tid);
    bool load(const QString &url);
    QVariant js(const QString &script);
    // Waits until the script's answer is true.
    bool waitForPage(const QString &condition, int timeoutMs = pageTimeout);
    bool logIn(const Forum &forum);
    int autoInsert(const QString &body, const QString &format);

    QString m_work;
    QString m_kit;
    QMap<QString, Forum> m_forums;
    StartedProgram m_program;
    Form1 *m_window = nullptr;
    QWebEngineView *m_view = nullptr;
    QList<MessageBoxRequest> m_boxes;
};

namespace {

// A first line with an address, a query and an e-mail address: what the
// forum shows is the rendered link, never the converted text.
const QString firstLine =
    QStringLiteral("Release notes at http://127.0.0.1/notes?id=7 or ask someone@example.com today");

QString messageBody(const QString &tag)
{
    return firstLine + QStringLiteral("\r\nSecond line of the message, ") + tag + QStringLiteral(".");
}

} // namespace

void TestForumsEndToEnd::initTestCase()
{
    m_work = qEnvironmentVariable("QUORVANT_FORUMS_WORK");
    QFile info(m_work + QStringLiteral("/forums.jsonl"));
    QFile kit(m_work + QStringLiteral("/kit"));
    if (m_work.isEmpty() || !info.open(QIODevice::ReadOnly) || !kit.open(QIODevice::ReadOnly))
        QSKIP("The forum kit's forums are not set up (no forum kit at ../shared/forums, or forums_setup did not "
              "run): the tests on real forums are skipped.");
    m_kit = QString::fromUtf8(kit.readAll()).trimmed();
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (!object.isEmpty())
            m_forums.insert(object.value(u"forum").toString(), Forum{object.value(u"forum").toString(), object});
    }
    QVERIFY2(m_forums.contains(u"mybb"_qs) && m_forums.contains(u"nodebb"_qs), qPrintable(m_work));
}

void TestForumsEndToEnd::init()
{
    m_boxes.clear();
    setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request); });
    m_program = startProgram();
    QVERIFY(m_program);
    m_window = m_program.get();
    m_window->resize(1400, 1000);
    m_window->show();
    m_view = child<QWebEngineView>(*m_window, "WebBrowser1");
    // The start page is given to the browser as the window shows; a test's
    // first page comes after it, as the user's would.
    QVERIFY(waitUntil([this] { return m_view->url() == StartPage::address() && !m_view->page()->isLoading(); }, 20000));
    if (qEnvironmentVariableIsSet("QUORVANT_DEBUG_FORUMS")) {
        connect(m_view, &QWebEngineView::loadFinished, this, [this] { qWarning() << "loaded" << m_view->url(); });
        connect(m_view, &QWebEngineView::urlChanged, this, [](const QUrl &url) { qWarning() << "address" << url; });
    }
}

void TestForumsEndToEnd::cleanup()
{
    m_program.reset();
    m_window = nullptr;
    m_view = nullptr;
    setMessageBoxHandler({});
}

QByteArray TestForumsEndToEnd::forumctl(const QStringList &arguments)
{
    // Waited for in the event loop: the browser goes on with its page meanwhile.
    QProcess process;
    process.start(QStringLiteral("python3"),
                  QStringList{m_kit + QStringLiteral("/forumctl.py"), QStringLiteral("--work"), m_work} + arguments);
    const bool ended = waitUntil([&process] { return process.state() == QProcess::NotRunning; }, 120000);
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("forumctl.py %s: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// A topic of its own for each run: the forums keep what earlier runs posted.
QString TestForumsEndToEnd::newTopic(const QString &forum, const QString &subject)
{
    const QString unique = subject + QStringLiteral(" %1").arg(QDateTime::currentMSecsSinceEpoch());
    return QString::fromUtf8(forumctl({QStringLiteral("newtopic"), forum, unique})).trimmed();
}

QJsonArray TestForumsEndToEnd::posts(const QString &forum, const QString &tid)
{
    return QJsonDocument::fromJson(forumctl({QStringLiteral("posts"), forum, QStringLiteral("--tid"), tid})).array();
}

bool TestForumsEndToEnd::load(const QString &url)
{
    return startAndWaitForLoad(
        m_view, [&] { child<BrowserPane>(*m_window, "Frame2")->navigate(url); }, pageTimeout, QUrl::fromUserInput(url));
}

QVariant TestForumsEndToEnd::js(const QString &script)
{
    return evaluateInPage(m_view, script);
}

bool TestForumsEndToEnd::waitForPage(const QString &condition, int timeoutMs)
{
    return waitForPageCondition(m_view, condition, timeoutMs);
}

// The user logs in as "poster" through the forum's own login page.
bool TestForumsEndToEnd::logIn(const Forum &forum)
{
    if (!load(forum.url(u"login"_qs)))
        return false;
    const QJsonObject poster = forum.info.value(u"users").toObject().value(u"poster").toObject();
    const QString user = poster.value(u"username").toString();
    const QString password = poster.value(u"password").toString();
    if (forum.name == u"mybb"_qs) {
        // The forum answers with a page that goes on to its index by itself
        // two seconds later; the index shows the member's "Log Out" link
        // before it has ended loading, so the log-in ends with the index's
        // load.
        const auto submit = [&] {
            js(QStringLiteral("(function () { var f = document.querySelector('form input[name=\"username\"]').form;"
                              " f.username.value = '%1'; f.password.value = '%2'; HTMLFormElement.prototype.submit.call(f); })()")
                   .arg(user, password));
        };
        return startAndWaitForLoad(m_view, submit, pageTimeout)
            && waitForPage(u"document.body.innerText.indexOf('Log Out') >= 0"_qs)
            && waitUntilPageSettled(m_view, pageTimeout);
    }
    if (!waitForPage(u"document.querySelector('#username') && document.querySelector('#login')"_qs))
        return false;
    // The forum's script logs in, then loads its start page.
    const auto submit = [&] {
        js(QStringLiteral("(function () { document.querySelector('#username').value = '%1';"
                          " document.querySelector('#password').value = '%2';"
                          " document.querySelector('#login').click(); })()")
               .arg(user, password));
    };
    QUrl loggedIn;
    return startAndWaitForLoad(m_view, submit, pageTimeout, {}, &loggedIn) && loggedIn.query().contains(u"loggedin"_qs)
        && waitForPage(u"window.app && app.user && app.user.uid > 0"_qs);
}

// 1 inserted, 0 refused (a message box said why), -1 no answer.
int TestForumsEndToEnd::autoInsert(const QString &body, const QString &format)
{
    m_window->setMessageBody(body);
    child<QComboBox>(*m_window, "cmbConvert")->setCurrentText(format);
    QSignalSpy finished(only<AutoInsert>(*m_window), &AutoInsert::autoInsertFinished);
    child<QPushButton>(*m_window, "cmdMessage")->click();
    if (!finished.wait(pageTimeout))
        return -1;
    return finished.constLast().constFirst().toBool() ? 1 : 0;
}

void TestForumsEndToEnd::mybbPreviewIsNotWatchedThePostIs()
{
    const Forum &forum = m_forums[u"mybb"_qs];
    const QString tid = newTopic(forum.name, QStringLiteral("Watched by itself"));
    QVERIFY(!tid.isEmpty());
    QVERIFY(logIn(forum));
    QVERIFY(load(forum.url(u"base"_qs) + QStringLiteral("newreply.php?tid=") + tid));
    QVERIFY(waitForPage(u"document.querySelector('.sceditor-container')"_qs));

    QListWidget *lstPosts = child<QListWidget>(*m_window, "lstPosts");
    QListWidget *lstSizes = child<QListWidget>(*m_window, "lstSizes");
    const int watched = lstPosts->count();
    QCOMPARE(autoInsert(messageBody(u"MyBB"_qs), u"ubb"_qs), 1);
    QVERIFY(m_boxes.isEmpty());

    // The preview shows the message and the form again, holding it.
    QVERIFY(startAndWaitForLoad(
        m_view, [&] { js(u"document.querySelector('input[name=\"previewpost\"]').click()"_qs); }, pageTimeout));
    QVERIFY(waitForPage(u"document.querySelector('.sceditor-container')"_qs));
    QVERIFY(js(u"document.body.innerText.indexOf('Release notes at') >= 0"_qs).toBool());
    QVERIFY(waitUntil([this] { return only<AutoInsert>(*m_window)->postedMessageChecksInFlight() == 0; }, pageTimeout));
    QCOMPARE(lstPosts->count(), watched);
    QCOMPARE(posts(forum.name, tid).size(), 1);

    // Posted: the thread is watched by itself, with its size.
    js(u"document.querySelector('input[name=\"submit\"]').click()"_qs);
    QVERIFY2(waitUntil([&] { return lstPosts->count() == watched + 1; }, pageTimeout),
             qPrintable(QStringLiteral("%1 watched, at %2").arg(lstPosts->count()).arg(m_view->url().toString())));
    QVERIFY2(lstPosts->item(watched)->text().contains(u"tid=" + tid) || lstPosts->item(watched)->text().contains(u"pid="_qs),
             qPrintable(lstPosts->item(watched)->text()));
    QVERIFY2(waitUntil([&] { return lstSizes->count() == watched + 1; }, pageTimeout), qPrintable(QString::number(lstSizes->count())));
    QVERIFY2(waitUntil([&] { return lstSizes->item(watched)->text().toInt() > 1000; }, pageTimeout),
             qPrintable(lstSizes->item(watched)->text()));
    const QJsonArray stored = posts(forum.name, tid);
    QCOMPARE(stored.size(), 2);
    QVERIFY2(stored.at(1).toObject().value(u"message").toString().contains(u"someone@example.com"_qs),
             qPrintable(stored.at(1).toObject().value(u"message").toString()));
    QVERIFY(m_boxes.isEmpty());
}

void TestForumsEndToEnd::nodebbComposerOutsideAFormIsFilledAndWatched()
{
    const Forum &forum = m_forums[u"nodebb"_qs];
    const QString tid = newTopic(forum.name, QStringLiteral("Watched by itself too"));
    QVERIFY(!tid.isEmpty());
    QVERIFY(logIn(forum));
    // From the thread to its reply page, which goes back to the thread once
    // the reply is posted (history.back()). The thread is opened at its
    // short address, as from a link or the watch list: its history entry
    // then has the address the page was fetched at, and the browser would
    // show its copy of the thread from before the reply for the going back.
    // (Opened at a longer address, the forum's script renames the entry as it
    // starts, and the going back fetches it anew in any case.)
    QVERIFY(load(forum.url(u"base"_qs) + QStringLiteral("topic/") + tid));
    const QString renamed = QStringLiteral("ajaxify.data.template.topic && String(ajaxify.data.tid) === '%1'"
                                           " && location.pathname === config.relative_path + '/topic/' + ajaxify.data.slug")
                                .arg(tid);
    QVERIFY2(waitForPage(renamed), qPrintable(m_view->url().toString()));
    const QUrl shortAddress = m_view->url();
    QVERIFY(load(shortAddress.toString()));
    QVERIFY2(waitForPage(renamed), qPrintable(m_view->url().toString()));
    QCOMPARE(m_view->url(), shortAddress);
    QVERIFY(load(forum.url(u"base"_qs) + QStringLiteral("compose?tid=") + tid));
    // The composer's script takes over the text area some time after the page
    // has loaded (it puts a saved draft in); a message written before that
    // would be lost.
    QVERIFY(waitForPage(u"window.jQuery && jQuery._data(document.querySelector('.composer textarea'), 'events')"_qs,
                        60000));

    QListWidget *lstPosts = child<QListWidget>(*m_window, "lstPosts");
    QListWidget *lstSizes = child<QListWidget>(*m_window, "lstSizes");
    const int watched = lstPosts->count();
    QCOMPARE(autoInsert(messageBody(u"NodeBB"_qs), u"text"_qs), 1);
    QVERIFY(m_boxes.isEmpty());
    QVERIFY(js(u"document.querySelector('.composer textarea').value"_qs).toString().startsWith(firstLine));

    js(u"document.querySelector('.composer-submit').click()"_qs);
    QVERIFY2(waitUntil([this] { return !m_view->url().path().startsWith(u"/compose"_qs); }, pageTimeout),
             qPrintable(m_view->url().toString()));
    QCOMPARE(posts(forum.name, tid).size(), 2);
    QVERIFY2(waitUntil([&] { return lstPosts->count() == watched + 1; }, pageTimeout),
             qPrintable(QStringLiteral("%1 watched, at %2").arg(lstPosts->count()).arg(m_view->url().toString())));
    QVERIFY2(lstPosts->item(watched)->text().contains(u"/topic/" + tid), qPrintable(lstPosts->item(watched)->text()));
    QVERIFY2(waitUntil([&] { return lstSizes->item(watched) && lstSizes->item(watched)->text().toInt() > 1000; }, pageTimeout),
             qPrintable(lstSizes->item(watched) ? lstSizes->item(watched)->text() : QStringLiteral("no size")));
    const QJsonArray stored = posts(forum.name, tid);
    QCOMPARE(stored.size(), 2);
    QVERIFY(stored.at(1).toObject().value(u"message").toString().startsWith(firstLine));
    QVERIFY(m_boxes.isEmpty());
}

QUORVANT_TEST_WIDGETS_MAIN(TestForumsEndToEnd)
#include "test_end_to_end.moc"
