// Replies that go on to a thread's next page are found, on the real forums of
// the forum kit (MyBB and NodeBB on loopback): a fresh topic with three posts
// per page is watched while it fills one page, then three replies by another
// member go to page 2 and the next check reports the thread.
#include "ForumKit.h"
#include "TestMain.h"

#include "watch/PageSizeProbe.h"
#include "watch/ReplyChecker.h"
#include "watch/StringWatchLists.h"
#include "watch/WatchedLogins.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace {

using ForumKit::Forums;
using ForumKit::forumctl;
using ForumKit::readForums;

// Where the browser ends up for an address that the forum redirects (NodeBB
// sends /topic/N on to /topic/N/its-title): the Location of one GET.
QString redirectedAddress(const QString &address)
{
    const QUrl url(address);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(10000))
        return address;
    socket.write("GET " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8()
                 + "\r\nConnection: close\r\n\r\n");
    QByteArray head;
    while (!head.contains("\r\n\r\n") && socket.waitForReadyRead(10000))
        head += socket.readAll();
    for (const QByteArray &line : head.left(head.indexOf("\r\n\r\n")).split('\n')) {
        if (line.toLower().startsWith("location:"))
            return url.resolved(QUrl(QString::fromUtf8(line.mid(9).trimmed()))).toString();
    }
    return address;
}

// One request with the jar's cookies, waited for; the body.
QByteArray fetch(QNetworkAccessManager &network, const QString &address, const QByteArray &form = {},
                 const QByteArray &csrf = {})
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Accept", form.isEmpty() ? "text/html" : "application/json");
    if (!csrf.isEmpty())
        request.setRawHeader("x-csrf-token", csrf);
    if (!form.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = form.isEmpty() ? network.get(request) : network.post(request, form);
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(30000);
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Logs the member "poster" in as the forum's own login form does (MyBB's
// form remembers the login, NodeBB's does not by default).
bool logIn(QNetworkAccessManager &network, const QString &forum, const QString &base)
{
    if (forum == QLatin1String("mybb")) {
        const QByteArray page = fetch(network, base + QStringLiteral("member.php?action=login"));
        const QRegularExpressionMatch key =
            QRegularExpression(QStringLiteral("name=\"my_post_key\"[^>]*value=\"([^\"]*)\""))
                .match(QString::fromUtf8(page));
        if (!key.hasMatch())
            return false;
        fetch(network, base + QStringLiteral("member.php"),
              "action=do_login&username=poster&password=Poster-pass-123&remember=yes&my_post_key="
                  + key.captured(1).toUtf8());
    } else {
        const auto csrf = [&] {
            return QJsonDocument::fromJson(fetch(network, base + QStringLiteral("api/config")))
                .object()
                .value(QLatin1String("csrf_token"))
                .toString()
                .toUtf8();
        };
        fetch(network, base + QStringLiteral("login"), "username=poster&password=Poster-pass-123", csrf());
    }
    return !network.cookieJar()->cookiesForUrl(QUrl(base)).isEmpty();
}

} // namespace

class TestForumPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void repliesOnTheNextPageAreFound_data();
    void repliesOnTheNextPageAreFound();
    void threadSeenWithoutTheLoginIsSaid_data();
    void threadSeenWithoutTheLoginIsSaid();

private:
    Forums m_forums;
};

void TestForumPages::initTestCase()
{
    m_forums = readForums();
    if (m_forums.bases.size() < 2)
        QSKIP("The forum kit's forums are not running (no forums.jsonl in QUORVANT_FORUMS_WORK)");
}

void TestForumPages::cleanupTestCase()
{
    // The engines' own posts per page again, for the tests after this one.
    if (m_forums.bases.contains(QStringLiteral("mybb")))
        forumctl(m_forums, {QStringLiteral("ppp"), QStringLiteral("mybb"), QStringLiteral("10")});
    if (m_forums.bases.contains(QStringLiteral("nodebb")))
        forumctl(m_forums, {QStringLiteral("ppp"), QStringLiteral("nodebb"), QStringLiteral("20")});
}

void TestForumPages::repliesOnTheNextPageAreFound_data()
{
    QTest::addColumn<QString>("forum");
    QTest::addColumn<QString>("topicPath");

    QTest::newRow("MyBB") << "mybb" << "showthread.php?tid=%1";
    QTest::newRow("NodeBB") << "nodebb" << "topic/%1";
}

void TestForumPages::repliesOnTheNextPageAreFound()
{
    QFETCH(QString, forum);
    QFETCH(QString, topicPath);

    // Every run posts texts of its own: MyBB takes a text posted before by the
    // same member for a double post and drops it.
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString tid = forumctl(m_forums, {QStringLiteral("newtopic"), forum,
                                            QStringLiteral("Replies on later pages ") + run,
                                            QStringLiteral("The first post of a topic that runs onto page 2, run ") + run})
                            .value_or(QString());
    QVERIFY(!tid.isEmpty());
    QVERIFY(forumctl(m_forums, {QStringLiteral("ppp"), forum, QStringLiteral("3")}));
    const auto reply = [&](int n) {
        return forumctl(m_forums, {QStringLiteral("reply"), forum,
                                   QStringLiteral("Reply number %1 by another member, run %2.").arg(n).arg(run),
                                   QStringLiteral("--tid"), tid})
            .has_value();
    };
    // Page 1 full: the topic and two replies.
    QVERIFY(reply(1));
    QVERIFY(reply(2));
    const QString thread = redirectedAddress(m_forums.bases.value(forum) + topicPath.arg(tid));

    // Watched now: the first check records the size of the one page.
    StringWatchLists lists({thread}, {QStringLiteral("0")});
    ReplyChecker checker(lists);
    QSignalSpy finished(&checker, &ReplyChecker::finished);
    QSignalSpy found(&checker, &ReplyChecker::newReplyFound);
    checker.startReplyCheck();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(finished.at(0).at(1).value<QList<ReplyCheckFailure>>(), QList<ReplyCheckFailure>{});
    QCOMPARE(checker.probe()->pagesMeasured(), 1);
    QVERIFY2(lists.sizes.at(0).toInt() > 1000, qPrintable(lists.sizes.at(0)));

    // Nothing new: nothing reported.
    checker.startReplyCheck();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
    QCOMPARE(found.count(), 0);

    // Three replies, all on page 2.
    for (int n = 3; n <= 5; ++n)
        QVERIFY(reply(n));
    checker.startReplyCheck();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 60000);
    QCOMPARE(finished.at(2).at(1).value<QList<ReplyCheckFailure>>(), QList<ReplyCheckFailure>{});
    QCOMPARE(checker.probe()->pagesMeasured(), 2);
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toString(), thread);
}

void TestForumPages::threadSeenWithoutTheLoginIsSaid_data()
{
    repliesOnTheNextPageAreFound_data();
}

// Watched while logged in; the login goes (the cookies are gone, as after
// logging out or when the forum's login ran out) and another member replies
// twice: the next check lists the thread or says it needs the login again,
// never passes over it.
void TestForumPages::threadSeenWithoutTheLoginIsSaid()
{
    QFETCH(QString, forum);
    QFETCH(QString, topicPath);

    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString tid = forumctl(m_forums, {QStringLiteral("newtopic"), forum, QStringLiteral("Logged out ") + run,
                                            QStringLiteral("The first post of a topic watched while logged in, run ")
                                                + run})
                            .value_or(QString());
    QVERIFY(!tid.isEmpty());
    const QString base = m_forums.bases.value(forum);
    QNetworkAccessManager network;
    QVERIFY(logIn(network, forum, base));
    const QString thread = redirectedAddress(base + topicPath.arg(tid));

    StringWatchLists lists({thread}, {QStringLiteral("0")});
    WatchedLogins logins;
    ReplyChecker checker(lists);
    checker.setWatchedLogins(&logins);
    checker.probe()->setCookieJar(network.cookieJar());
    QSignalSpy finished(&checker, &ReplyChecker::finished);
    QSignalSpy found(&checker, &ReplyChecker::newReplyFound);
    QSignalSpy loginNeeded(&checker, &ReplyChecker::loginNeeded);
    checker.startReplyCheck();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QVERIFY(!logins.cookieNames(thread).isEmpty());
    const int memberSize = lists.sizes.at(0).toInt();

    network.setCookieJar(new QNetworkCookieJar(&network));
    checker.probe()->setCookieJar(network.cookieJar());
    for (int n = 1; n <= 2; ++n) {
        QVERIFY(forumctl(m_forums, {QStringLiteral("reply"), forum,
                                    QStringLiteral("Reply %1 while poster is logged out, run %2.").arg(n).arg(run),
                                    QStringLiteral("--tid"), tid}));
    }
    checker.startReplyCheck();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
    QCOMPARE(finished.at(1).at(1).value<QList<ReplyCheckFailure>>(), QList<ReplyCheckFailure>{});
    QCOMPARE(found.count() + loginNeeded.count(), 1);
    QCOMPARE(found.count() ? found.at(0).at(0).toString() : loginNeeded.at(0).at(0).toString(), thread);
    QCOMPARE(lists.sizes.at(0).toInt(), memberSize);
}

QUORVANT_TEST_GUILESS_MAIN(TestForumPages)
#include "test_forum_pages.moc"
