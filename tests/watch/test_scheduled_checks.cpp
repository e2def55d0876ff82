// Scheduled reply checks: the stored choice, and runs started by the timer
// against a loopback server, with minutes made milliseconds long.
#include "TestMain.h"

#include "RawHttpServer.h"

#include "app/SettingsStore.h"
#include "watch/ReplyChecker.h"
#include "watch/ScheduledReplyChecks.h"
#include "watch/StringWatchLists.h"

#include <QSignalSpy>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("replyCheckMinutes");

QString post(int n)
{
    return QStringLiteral("http://127.0.0.1/thread/") + QString::number(n);
}

QByteArray postPath(int n)
{
    return "/thread/" + QByteArray::number(n);
}

// A checker on the loopback server's port with its schedule, and what the
// schedule reports; runsStarted counts the runs the checker says the
// schedule started.
struct Scheduled {
    Scheduled(WatchLists &lists, quint16 port)
        : checker(lists, port)
        , schedule(&checker)
        , found(&schedule, &ScheduledReplyChecks::newRepliesFound)
        , ended(&schedule, &ScheduledReplyChecks::scheduledRunFinished)
    {
        QObject::connect(&checker, &ReplyChecker::newRepliesCleared, &checker, [this](ReplyChecker::RunOrigin origin) {
            if (origin == ReplyChecker::RunOrigin::Schedule)
                ++runsStarted;
        });
    }
    ReplyChecker checker;
    int runsStarted = 0;
    ScheduledReplyChecks schedule;
    QSignalSpy found;
    QSignalSpy ended;
};

} // namespace

class TestScheduledReplyChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedChoice_data()
    {
        // "<none>": no key, as in the fresh store of the first row.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("minutes");
        QTest::newRow("no key: off") << "<none>" << 0;
        QTest::newRow("off") << "0" << 0;
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("60") << "60" << 60;
        QTest::newRow("not offered") << "7" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("not a number") << "often" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void storedChoice()
    {
        QFETCH(QString, stored);
        QFETCH(int, minutes);
        if (stored != QLatin1String("<none>"))
            writeSetting(section, key, stored);
        StringWatchLists lists;
        ReplyChecker checker(lists, RawHttpServer::closedPort());
        ScheduledReplyChecks schedule(&checker);
        schedule.loadSetting();
        QCOMPARE(schedule.minutes(), minutes);
        QCOMPARE(schedule.isActive(), minutes > 0);
        if (minutes > 0)
            QCOMPARE(schedule.timer()->interval(), minutes * 60 * 1000);
    }

    void choiceIsKeptInTheSettingsStore()
    {
        StringWatchLists lists;
        ReplyChecker checker(lists, RawHttpServer::closedPort());
        {
            ScheduledReplyChecks schedule(&checker);
            schedule.setMinutes(15);
            QVERIFY(schedule.isActive());
        }
        QCOMPARE(readSetting(section, key, QString()), QStringLiteral("15"));
        ScheduledReplyChecks schedule(&checker);
        schedule.loadSetting();
        QCOMPARE(schedule.minutes(), 15);
        schedule.setMinutes(0);
        QVERIFY(!schedule.isActive());
        QCOMPARE(readSetting(section, key, QString()), QStringLiteral("0"));
    }

    // Each scheduled run is an ordinary run; only one that finds new replies
    // is reported.
    void scheduledRunsReportOnlyNewReplies()
    {
        RawHttpServer server;
        server.setResponse(postPath(1), pageResponse(pageBody(3000)));
        server.setResponse(postPath(2), pageResponse(pageBody(900)));
        StringWatchLists lists({post(1), post(2)}, {QStringLiteral("1000"), QStringLiteral("900")});
        Scheduled f(lists, server.port());
        auto &[checker, runsStarted, schedule, found, ended] = f;
        schedule.setMinuteLength(10ms);
        schedule.setMinutes(5);

        // Every run that found the grown thread was reported, and only those.
        const auto reportedRuns = [&] {
            int withNews = 0;
            for (const QList<QVariant> &run : std::as_const(ended))
                withNews += run.at(0).toInt() > 0 ? 1 : 0;
            return withNews;
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 20000);
        QCOMPARE(ended.at(0).at(0).toInt(), 1);
        QCOMPARE(found.at(0).at(0).toInt(), 1);

        // The grown thread is re-recorded: later runs find nothing new and
        // report nothing.
        lists.sizes[0] = QStringLiteral("3000");
        const int before = ended.count();
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= before + 2, 20000);
        schedule.setMinutes(0);
        QCOMPARE(ended.last().at(0).toInt(), 0);
        // However many runs found the grown thread, it was told once.
        QVERIFY(reportedRuns() >= 1);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toInt(), 1);
        QVERIFY(runsStarted >= ended.count());
    }

    // News is told once: a thread still listed in New Replies is not told
    // again, another one that grows is (alone), and one that left the list
    // (watched again) and grows once more is news again.
    void eachThreadIsToldOnce()
    {
        RawHttpServer server;
        server.setResponse(postPath(1), pageResponse(pageBody(3000)));
        server.setResponse(postPath(2), pageResponse(pageBody(900)));
        StringWatchLists lists({post(1), post(2)}, {QStringLiteral("1000"), QStringLiteral("900")});
        Scheduled f(lists, server.port());
        auto &[checker, runsStarted, schedule, found, ended] = f;
        QSignalSpy finished(&checker, &ReplyChecker::finished);
        const auto scheduledRun = [&] {
            const int before = int(finished.count());
            runsStarted = 0;
            schedule.setMinuteLength(1ms);
            schedule.setMinutes(5);
            const bool ran = QTest::qWaitFor([&] { return runsStarted > 0; }, 20000);
            schedule.setMinutes(0);
            return ran && QTest::qWaitFor([&] { return finished.count() > before; }, 20000);
        };

        QVERIFY(scheduledRun());
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toInt(), 1);
        QVERIFY(scheduledRun());
        QCOMPARE(found.count(), 1);

        // The user's own run finds the same: nothing is told, and the next
        // scheduled run, when thread 2 has grown too, tells that one alone.
        checker.startReplyCheck();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
        server.setResponse(postPath(2), pageResponse(pageBody(5000)));
        QVERIFY(scheduledRun());
        QCOMPARE(found.count(), 2);
        QCOMPARE(found.at(1).at(0).toInt(), 1);

        // Thread 1 watched again (its size recorded): it leaves the list;
        // when it grows again it is news again.
        lists.sizes[0] = QStringLiteral("3000");
        QVERIFY(scheduledRun());
        QCOMPARE(found.count(), 2);
        server.setResponse(postPath(1), pageResponse(pageBody(6000)));
        QVERIFY(scheduledRun());
        QCOMPARE(found.count(), 3);
        QCOMPARE(found.at(2).at(0).toInt(), 1);
    }

    // What New Replies listed at the last start is not news to the first
    // scheduled run after it; a thread not among it is.
    void threadsKeptFromTheLastStartAreNotToldAgain()
    {
        RawHttpServer server;
        server.setResponse(postPath(1), pageResponse(pageBody(3000)));
        server.setResponse(postPath(2), pageResponse(pageBody(3000)));
        StringWatchLists lists({post(1), post(2)}, {QStringLiteral("1000"), QStringLiteral("1000")});
        Scheduled f(lists, server.port());
        auto &[checker, runsStarted, schedule, found, ended] = f;
        schedule.setListed({post(1)});
        schedule.setMinuteLength(1ms);
        schedule.setMinutes(5);
        // Later runs find the same two: nothing more is told.
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 2, 20000);
        schedule.setMinutes(0);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).toInt(), 1);
    }

    // A tick while a run waits starts nothing; a run the user started is the
    // user's, and its result is not reported as a scheduled one.
    void neverTwoRunsAtOnce()
    {
        RawHttpServer server; // holds every request: the run waits
        StringWatchLists lists({post(1)}, {QStringLiteral("10")});
        Scheduled f(lists, server.port());
        auto &[checker, runsStarted, schedule, found, ended] = f;
        QSignalSpy cleared(&checker, &ReplyChecker::newRepliesCleared);
        QSignalSpy ticks(schedule.timer(), &QTimer::timeout);

        checker.startReplyCheck(); // the user's run
        QTcpSocket *held = server.nextHeldConnection(10000);
        QVERIFY(held);
        schedule.setMinuteLength(5ms);
        schedule.setMinutes(5);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 20000);
        QCOMPARE(runsStarted, 0);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(server.requests().size(), 1);

        schedule.setMinutes(0);
        QSignalSpy userRunEnded(&checker, &ReplyChecker::finished);
        RawHttpServer::send(held, pageResponse(pageBody(5000)));
        held->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(userRunEnded.count(), 1, 20000);
        QCOMPARE(userRunEnded.at(0).at(0).toInt(), 1);
        QCOMPARE(found.count(), 0);
        QCOMPARE(ended.count(), 0);
    }

    // A run the user starts while a scheduled one waits takes its place: its
    // signals say it is the user's, and its result is not the schedule's.
    void userRunTakesTheScheduledRunsPlace()
    {
        RawHttpServer server; // holds every request
        StringWatchLists lists({post(1)}, {QStringLiteral("10")});
        Scheduled f(lists, server.port());
        auto &[checker, runsStarted, schedule, found, ended] = f;
        QSignalSpy cleared(&checker, &ReplyChecker::newRepliesCleared);
        QSignalSpy runEnded(&checker, &ReplyChecker::finished);

        schedule.setMinuteLength(5ms);
        schedule.setMinutes(5);
        QVERIFY(server.nextHeldConnection(10000));
        schedule.setMinutes(0);
        QCOMPARE(runsStarted, 1);
        QCOMPARE(checker.runOrigin(), ReplyChecker::RunOrigin::Schedule);

        checker.startReplyCheck(); // the user's, in mid-run
        QCOMPARE(cleared.count(), 2);
        QCOMPARE(cleared.at(1).at(0).value<ReplyChecker::RunOrigin>(), ReplyChecker::RunOrigin::User);
        QTcpSocket *held = server.nextHeldConnection(10000);
        QVERIFY(held);
        RawHttpServer::send(held, pageResponse(pageBody(5000)));
        held->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(runEnded.count(), 1, 20000);
        QCOMPARE(runEnded.at(0).at(0).toInt(), 1);
        QCOMPARE(runEnded.at(0).at(2).value<ReplyChecker::RunOrigin>(), ReplyChecker::RunOrigin::User);
        QCOMPARE(runsStarted, 1);
        QCOMPARE(found.count(), 0);
        QCOMPARE(ended.count(), 0);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestScheduledReplyChecks)
#include "test_scheduled_checks.moc"
