// The reply checker walking a watch list against a loopback server.
#include "TestMain.h"

#include "RawHttpServer.h"

#include "watch/PageSizeProbe.h"
#include "watch/ReplyChecker.h"
#include "watch/StringWatchLists.h"
#include "watch/WatchedLogins.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Takes the first argument of each recorded signal, in order of emission, which suits both
// statusText and newReplyFound.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toString());
    return out;
}

// The address names no port. The tests pass the server's port to ReplyChecker instead, so the
// watch list can hold plain addresses while the server listens elsewhere.
QString post(int n)
{
    return QStringLiteral("http://127.0.0.1/thread/") + QString::number(n);
}

// Has to match the path in post(n), as responses are registered and requests compared by it.
QByteArray postPath(int n)
{
    return "/thread/" + QByteArray::number(n);
}

// Records what a run shows, as the main window would.
struct RunRecord {
    explicit RunRecord(ReplyChecker &checker)
        : status(&checker, &ReplyChecker::statusText)
        , found(&checker, &ReplyChecker::newReplyFound)
        , finished(&checker, &ReplyChecker::finished)
        , failed(&checker, &ReplyChecker::postFailed)
        , cleared(&checker, &ReplyChecker::newRepliesCleared)
        , loginNeeded(&checker, &ReplyChecker::loginNeeded)
    {
    }
    QSignalSpy status;
    QSignalSpy found;
    QSignalSpy finished;
    QSignalSpy failed;
    QSignalSpy cleared;
    QSignalSpy loginNeeded;
};

} // namespace

class TestReplyChecker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyListFinishesAtOnce();
    void threshold_data();
    void threshold();
    void threePostsSecondGrew();
    void secondRunReportsTheSamePosts();
    void failingPostDoesNotStopTheRun_data();
    void failingPostDoesNotStopTheRun();
    void newRunWhileWaitingStartsOver();
    void stopEndsTheRun();
    void postAddedDuringTheRunIsChecked();
    void repliesOnLaterPagesAreFound_data();
    void repliesOnLaterPagesAreFound();
    void lostLoginIsSaid_data();
    void lostLoginIsSaid();
    void pageThatNeverEndsEndsAndTheRunGoesOn();
};

void TestReplyChecker::emptyListFinishesAtOnce()
{
    StringWatchLists lists;
    ReplyChecker checker(lists, RawHttpServer::closedPort());
    RunRecord run(checker);
    checker.startReplyCheck();
    QCOMPARE(run.cleared.count(), 1);
    QCOMPARE(texts(run.status), (QStringList{QStringLiteral("finished - 0 new replies found")}));
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.at(0).at(0).toInt(), 0);
    QVERIFY(!checker.isRunning());
}

void TestReplyChecker::threshold_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("listed");
    // What the post's size holds after the run.
    QTest::addColumn<QString>("storedAfter");
    // The run says the page looks as if seen without the login.
    QTest::addColumn<bool>("loginNeeded");

    QTest::newRow("grew by 500") << "1000" << 1500 << false << "1000" << false;
    QTest::newRow("grew by 501") << "1000" << 1501 << true << "1000" << false;
    QTest::newRow("shrank by 500") << "1500" << 1000 << false << "1500" << false;
    // The stored size stays for a later run with the login.
    QTest::newRow("shrank by 501") << "1501" << 1000 << false << "1501" << true;
    QTest::newRow("shrank to nothing") << "5000" << 0 << false << "5000" << true;
    QTest::newRow("size not a number, 501") << "n/a" << 501 << true << "n/a" << false;
    QTest::newRow("size not a number, 500") << "n/a" << 500 << false << "n/a" << false;
    // Never measured: the size is recorded, the post is not a new reply.
    QTest::newRow("placeholder size") << "0" << 5000 << false << "5000" << false;
    QTest::newRow("placeholder size, empty page") << "0" << 0 << false << "0" << false;
}

void TestReplyChecker::threshold()
{
    QFETCH(QString, stored);
    QFETCH(int, bodySize);
    QFETCH(bool, listed);
    QFETCH(QString, storedAfter);
    QFETCH(bool, loginNeeded);

    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(bodySize)));
    server.setResponse(postPath(2), pageResponse(pageBody(10)));
    StringWatchLists lists({post(1), post(2)}, {stored, QStringLiteral("10")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    QTRY_COMPARE(run.finished.count(), 1);
    // The run goes on past a post whatever its stored size holds.
    QCOMPARE(server.requestedPaths(), (QList<QByteArray>{postPath(1), postPath(2)}));
    QCOMPARE(texts(run.found), listed ? QStringList{post(1)} : QStringList{});
    QCOMPARE(texts(run.loginNeeded), loginNeeded ? QStringList{post(1)} : QStringList{});
    QCOMPARE(run.finished.at(0).at(0).toInt(), listed ? 1 : 0);
    // Only a placeholder size is ever replaced.
    QCOMPARE(lists.sizes, (QStringList{storedAfter, QStringLiteral("10")}));
}

void TestReplyChecker::threePostsSecondGrew()
{
    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(2000)));
    server.setResponse(postPath(2), pageResponse(pageBody(9000)));
    server.setResponse(postPath(3), pageResponse(pageBody(2600)));
    StringWatchLists lists({post(1), post(2), post(3)},
                           {QStringLiteral("2000"), QStringLiteral("3000"), QStringLiteral("2100")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    QVERIFY(checker.isRunning());
    QTRY_COMPARE(run.finished.count(), 1);

    QCOMPARE(server.requestedPaths(), (QList<QByteArray>{postPath(1), postPath(2), postPath(3)}));
    QCOMPARE(texts(run.found), QStringList{post(2)});
    QCOMPARE(texts(run.status),
             (QStringList{QStringLiteral("checking post 1 of 3"), QStringLiteral("checking post 2 of 3"),
                          QStringLiteral("checking post 3 of 3"), QStringLiteral("finished - 1 new replies found")}));
    QCOMPARE(run.failed.count(), 0);
    QVERIFY(!checker.isRunning());
}

// Posts 1 and 3 serve 5000 bytes against a stored 100, posts 2 and 4 serve 100. A reported post
// keeps its stored size, so the second run finds the same growth of 4900 again.
void TestReplyChecker::secondRunReportsTheSamePosts()
{
    RawHttpServer server;
    for (int n = 1; n <= 4; ++n)
        server.setResponse(postPath(n), pageResponse(pageBody(n % 2 ? 5000 : 100)));
    StringWatchLists lists({post(1), post(2), post(3), post(4)},
                           {QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    for (int round = 1; round <= 2; ++round) {
        checker.startReplyCheck();
        QCOMPARE(run.cleared.count(), round);
        QTRY_COMPARE(run.finished.count(), round);
        // Each round adds two entries to the spy, so round 2 skips the first two and looks at its
        // own.
        QCOMPARE(texts(run.found).mid((round - 1) * 2), (QStringList{post(1), post(3)}));
        QCOMPARE(texts(run.status).last(), QStringLiteral("finished - 2 new replies found"));
    }
    QCOMPARE(run.found.count(), 4);
}

void TestReplyChecker::failingPostDoesNotStopTheRun_data()
{
    QTest::addColumn<QString>("deadPost");
    QTest::addColumn<QString>("reason");

    // This differs from post(2) only in the case of the scheme, yet the expected outcome is a
    // failed lookup. The number in the reason is QAbstractSocket::HostNotFoundError.
    QTest::newRow("unresolvable host") << "HTTP://127.0.0.1/thread/2" << "Host not found (Error #: 2)";
    // %1 is filled in by the test with a port on which nothing listens, as that is known only at
    // run time.
    QTest::newRow("refused connection") << "https://127.0.0.1:%1/thread/2" << "Connection refused (Error #: 0)";
    // A head that never ends measures nothing and is never listed.
    QTest::newRow("endless head") << "http://127.0.0.1/endless" << "The response head did not end within 1 MiB (Error #: -1)";
}

// Posts after a dead one are still checked; the failures come once, at the
// end, with the run's result.
void TestReplyChecker::failingPostDoesNotStopTheRun()
{
    QFETCH(QString, deadPost);
    QFETCH(QString, reason);

    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(5000)));
    server.setResponse(postPath(3), pageResponse(pageBody(5000)));
    // 2 MiB of one header field without the closing blank line, twice the 1 MiB at which the
    // expected reason says reading gives up.
    server.setResponse("/endless", "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(2 * 1024 * 1024, 'h'));
    // arg is called only where there is a %1 to replace; on text without one Qt prints a warning.
    const QString dead = deadPost.contains(QLatin1String("%1")) ? deadPost.arg(RawHttpServer::closedPort()) : deadPost;
    // The dead post stands in the middle, so the run has to get past it to reach post 3.
    StringWatchLists lists({post(1), dead, post(3)}, {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    // Allows more than the usual five seconds of QTRY_COMPARE, since a failed lookup or a 2 MiB
    // head can take a while.
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, 20000);
    QCOMPARE(run.failed.count(), 1);
    QCOMPARE(run.failed.at(0).at(0).toString(), dead);
    QCOMPARE(run.failed.at(0).at(1).toString(), reason);
    const auto failures = run.finished.at(0).at(1).value<QList<ReplyCheckFailure>>();
    // The same failure is announced twice, by postFailed and in the list that finished carries,
    // and both must agree on post and reason.
    QCOMPARE(failures, (QList<ReplyCheckFailure>{{dead, reason}}));
    QCOMPARE(texts(run.found), (QStringList{post(1), post(3)}));
    QCOMPARE(texts(run.status).last(), QStringLiteral("finished - 2 new replies found"));
    // A failed post was not measured, so its stored size stays as it was.
    QCOMPARE(lists.sizes.at(1), QStringLiteral("10"));
    QVERIFY(!checker.isRunning());
}

void TestReplyChecker::newRunWhileWaitingStartsOver()
{
    RawHttpServer server;
    server.setResponse(postPath(2), pageResponse(pageBody(900)));
    StringWatchLists lists({post(1), post(2)}, {QStringLiteral("100"), QStringLiteral("100")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    // Post 1 has no response registered yet, so the server keeps its connection open and the first
    // run hangs there.
    QTcpSocket *held = server.nextHeldConnection(); // post 1 never answers
    QVERIFY(held);

    // The way out of a server that never closes: post 1 now answers at once.
    server.setResponse(postPath(1), pageResponse(pageBody(50)));
    checker.startReplyCheck();
    QTRY_COMPARE(run.finished.count(), 1);
    // Starting over must also drop the connection of the first run. The server sees that only
    // through the event loop, hence the waiting comparison.
    QTRY_COMPARE(held->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(run.cleared.count(), 2);
    // Post 1 shrank from 100 to 50; post 2 grew by 800, from 100 to 900.
    QCOMPARE(texts(run.found), QStringList{post(2)});
    // Post 1 is asked for twice, once in each run: the new run begins at the top of the list and
    // does not resume.
    QCOMPARE(server.requestedPaths(), (QList<QByteArray>{postPath(1), postPath(1), postPath(2)}));
    QCOMPARE(texts(run.status).last(), QStringLiteral("finished - 1 new replies found"));
}

// The lists are read at each step: a post appended during the run (its size
// still the placeholder) is reached, and its size is recorded, not compared.
void TestReplyChecker::postAddedDuringTheRunIsChecked()
{
    RawHttpServer server;
    server.setResponse(postPath(2), pageResponse(pageBody(800)));
    StringWatchLists lists({post(1)}, {QStringLiteral("100")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    QTcpSocket *held = server.nextHeldConnection();
    QVERIFY(held);
    // Appended while post 1 is still unanswered, so the run cannot yet have looked for a second
    // entry.
    lists.appendEntry(post(2), QStringLiteral("0"));
    RawHttpServer::send(held, pageResponse(pageBody(100)));
    // disconnectFromHost first writes out what is still pending, so the page just sent is not cut
    // off.
    held->disconnectFromHost();
    QTRY_COMPARE(run.finished.count(), 1);
    // Against a stored "0" the 800 bytes would pass the limit of 500, so an empty result shows
    // that the placeholder was not compared.
    QCOMPARE(texts(run.found), QStringList{});
    QCOMPARE(lists.sizes, (QStringList{QStringLiteral("100"), QStringLiteral("800")}));
    QCOMPARE(texts(run.status).last(), QStringLiteral("finished - 0 new replies found"));
}

void TestReplyChecker::stopEndsTheRun()
{
    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(5000)));
    StringWatchLists lists({post(1), post(2), post(3)},
                           {QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("100")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    QSignalSpy running(&checker, &ReplyChecker::runningChanged);
    QSignalSpy stopped(&checker, &ReplyChecker::stopped);
    checker.startReplyCheck();
    // Once post 2 is held, post 1 has been dealt with, because the posts are fetched one after
    // another. The stop therefore falls at a known point, with one reply found.
    QTcpSocket *held = server.nextHeldConnection(); // post 2 never answers
    QVERIFY(held);
    checker.stopReplyCheck();
    QVERIFY(!checker.isRunning());
    // Compared without turning the event loop: stopReplyCheck emits stopped and changes the
    // running state before it returns.
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toInt(), 1);
    QCOMPARE(running.count(), 2);
    QCOMPARE(running.at(0).at(0).toBool(), true);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QCOMPARE(texts(run.found), QStringList{post(1)});
    QCOMPARE(texts(run.status).last(), QStringLiteral("stopped - 1 new replies found"));
    // Waits for the server to see the close, which also turns the event loop so that a late signal
    // of the stopped run would show in the counts below.
    QTRY_COMPARE(held->state(), QAbstractSocket::UnconnectedState);
    // Nothing of the stopped run arrives later, and stopping again does nothing.
    checker.stopReplyCheck();
    // A stopped run reports through stopped alone; finished belongs to runs that reached the end
    // of the list.
    QCOMPARE(run.finished.count(), 0);
    QCOMPARE(stopped.count(), 1);
    // Post 3 must be missing here, as the stop came while post 2 was waiting.
    QCOMPARE(server.requestedPaths(), (QList<QByteArray>{postPath(1), postPath(2)}));
}

void TestReplyChecker::repliesOnLaterPagesAreFound_data()
{
    // The thread's pages now: body sizes, each page but the last linking to
    // the next. The size stored when it was watched was 3000 (two pages).
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<bool>("listed");

    QTest::newRow("unchanged") << QList<int>{2000, 1000} << false;
    QTest::newRow("second page grew by 500") << QList<int>{2000, 1500} << false;
    QTest::newRow("second page grew by 501") << QList<int>{2000, 1501} << true;
    QTest::newRow("a third page of 600") << QList<int>{2000, 1000, 600} << true;
    QTest::newRow("a third page of 400") << QList<int>{2000, 1000, 400} << false;
}

// A thread whose replies went on to later pages: the total of its pages is
// compared with the total stored.
void TestReplyChecker::repliesOnLaterPagesAreFound()
{
    QFETCH(QList<int>, pages);
    QFETCH(bool, listed);

    RawHttpServer server;
    for (int n = 0; n < pages.size(); ++n) {
        const QByteArray link = n + 1 < pages.size()
            ? "<link rel=\"next\" href=\"/thread/1?page=" + QByteArray::number(n + 2) + "\">"
            : QByteArray();
        QByteArray body = link + pageBody(pages.at(n) - link.size());
        server.setResponse(n == 0 ? postPath(1) : postPath(1) + "?page=" + QByteArray::number(n + 1),
                           pageResponse(body));
    }
    server.setResponse(postPath(2), pageResponse(pageBody(10)));
    StringWatchLists lists({post(1), post(2)}, {QStringLiteral("3000"), QStringLiteral("10")});
    ReplyChecker checker(lists, server.port());
    RunRecord run(checker);
    checker.startReplyCheck();
    QTRY_COMPARE(run.finished.count(), 1);
    QCOMPARE(server.requestedPaths().size(), pages.size() + 1);
    QCOMPARE(texts(run.found), listed ? QStringList{post(1)} : QStringList{});
    QCOMPARE(run.failed.count(), 0);
    // One number per thread, never changed by a run.
    QCOMPARE(lists.sizes, (QStringList{QStringLiteral("3000"), QStringLiteral("10")}));
}

namespace {

QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, bool lasting)
{
    QNetworkCookie made(name, value);
    if (lasting)
        made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(14));
    return made;
}

} // namespace

void TestReplyChecker::lostLoginIsSaid_data()
{
    // The cookies the browser holds for the forum when the first run stores
    // the thread's size, and when the second run measures it again; the page
    // is the same size both times.
    QTest::addColumn<QList<QNetworkCookie>>("before");
    QTest::addColumn<QList<QNetworkCookie>>("after");
    QTest::addColumn<bool>("loginNeeded");

    const QNetworkCookie login = cookie("mybbuser", "2_abc", true);
    const QNetworkCookie session = cookie("sid", "77", false);
    const QNetworkCookie visit = cookie("mybb[lastvisit]", "1799044332", true);
    QTest::newRow("still logged in") << QList{login, session} << QList{login, session} << false;
    QTest::newRow("logged out") << QList{login, session, visit} << QList{session, visit} << true;
    QTest::newRow("logged in again") << QList{login} << QList{cookie("mybbuser", "2_new", true)} << false;
    // A login without "remember me" (NodeBB's default) is a cookie without
    // an expiry date.
    QTest::newRow("session login gone") << QList{session} << QList<QNetworkCookie>{} << true;
    QTest::newRow("guest's session cookie renewed") << QList{session} << QList{cookie("sid", "78", false)} << false;
    QTest::newRow("watched as a guest") << QList<QNetworkCookie>{} << QList<QNetworkCookie>{} << false;
    QTest::newRow("a cookie more") << QList{visit} << QList{visit, login} << false;
}

// The login a size was stored with is gone: the run says so though the page
// did not shrink, and the stored size stays.
void TestReplyChecker::lostLoginIsSaid()
{
    QFETCH(QList<QNetworkCookie>, before);
    QFETCH(QList<QNetworkCookie>, after);
    QFETCH(bool, loginNeeded);

    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(4000)));
    const QUrl forum(QStringLiteral("http://127.0.0.1/"));
    QNetworkCookieJar jar;
    jar.setCookiesFromUrl(before, forum);
    StringWatchLists lists({post(1)}, {QStringLiteral("0")});
    WatchedLogins logins;
    ReplyChecker checker(lists, server.port());
    checker.setWatchedLogins(&logins);
    checker.probe()->setCookieJar(&jar);
    RunRecord run(checker);
    checker.startReplyCheck();
    QTRY_COMPARE(run.finished.count(), 1);
    QCOMPARE(lists.sizes, QStringList{QStringLiteral("4000")});

    for (const QNetworkCookie &gone : jar.cookiesForUrl(forum))
        jar.deleteCookie(gone);
    jar.setCookiesFromUrl(after, forum);
    checker.startReplyCheck();
    QTRY_COMPARE(run.finished.count(), 2);
    QCOMPARE(texts(run.loginNeeded), loginNeeded ? QStringList{post(1)} : QStringList{});
    QCOMPARE(run.found.count(), 0);
    QCOMPARE(lists.sizes, QStringList{QStringLiteral("4000")});
}

// A thread whose server drips its page for ever fails at the page's time
// limit; the run goes on and ends, so a scheduled check can start again.
void TestReplyChecker::pageThatNeverEndsEndsAndTheRunGoesOn()
{
    using namespace std::chrono_literals;
    RawHttpServer server;
    server.setResponse(postPath(1), pageResponse(pageBody(5000)));
    server.setResponse(postPath(3), pageResponse(pageBody(5000)));
    StringWatchLists lists({post(1), post(2), post(3)},
                           {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10")});
    ReplyChecker checker(lists, server.port());
    checker.probe()->setPageTimeLimit(500ms);
    RunRecord run(checker);
    checker.startReplyCheck();
    QPointer<QTcpSocket> held = server.nextHeldConnection(); // post 2
    QVERIFY(held);
    RawHttpServer::send(held, "HTTP/1.1 200 OK\r\n\r\n");
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, held, [&] { RawHttpServer::send(held, "r"); });
    drip.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, 10000);
    QCOMPARE(texts(run.failed), QStringList{post(2)});
    QCOMPARE(run.failed.at(0).at(1).toString(), QStringLiteral("The page did not arrive within 500 ms (Error #: 5)"));
    QCOMPARE(texts(run.found), (QStringList{post(1), post(3)}));
    QVERIFY(!checker.isRunning());
}

QUORVANT_TEST_GUILESS_MAIN(TestReplyChecker)
#include "test_reply_checker.moc"
