#include "TestMain.h"
#include "app/RunningCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <future>

using namespace Qt::StringLiterals;

namespace {

// The second start asks from another thread, as it would from another
// process: the running copy answers from its event loop meanwhile.
bool askWhileRunning(const QString &dataFolder, int timeoutMs = 5000)
{
    auto asked = std::async(std::launch::async, [=] { return RunningCopy::askToComeForward(dataFolder, timeoutMs); });
    while (asked.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return asked.get();
}

} // namespace

class TestRunningCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartBringsTheRunningCopyForward()
    {
        QTemporaryDir folder;
        RunningCopy running(folder.path());
        QSignalSpy forward(&running, &RunningCopy::comeForwardRequested);
        QVERIFY(running.listen());
        QVERIFY(askWhileRunning(folder.path()));
        QTRY_COMPARE(forward.size(), 1);
        QVERIFY(askWhileRunning(folder.path()));
        QTRY_COMPARE(forward.size(), 2);
    }

    void noRunningCopyNoAnswer()
    {
        QTemporaryDir folder;
        QVERIFY(!RunningCopy::askToComeForward(folder.path(), 2000));
        // Another data folder's copy is not this one.
        QTemporaryDir other;
        RunningCopy running(other.path());
        QSignalSpy forward(&running, &RunningCopy::comeForwardRequested);
        QVERIFY(running.listen());
        QVERIFY(RunningCopy::socketPath(folder.path()) != RunningCopy::socketPath(other.path()));
        QVERIFY(!askWhileRunning(folder.path(), 2000));
        QCOMPARE(forward.size(), 0);
    }

    // Something else listening there that does not answer as the program
    // does (an older version) is no answer: the second start then says the
    // program runs.
    void aListenerThatDoesNotAnswerIsNoAnswer()
    {
        QTemporaryDir folder;
        QLocalServer silent;
        QLocalServer::removeServer(RunningCopy::socketPath(folder.path()));
        QVERIFY(silent.listen(RunningCopy::socketPath(folder.path())));
        QVERIFY(!askWhileRunning(folder.path(), 1000));
    }

    // A copy that crashed left its socket behind: the next one to hold the
    // lock listens there all the same, on a socket only this user can use.
    void leftSocketIsReplacedAndPrivate()
    {
        QTemporaryDir folder;
        const QString path = RunningCopy::socketPath(folder.path());
        QFile::remove(path);
        {
            QFile left(path);
            QVERIFY(left.open(QIODevice::WriteOnly));
        }
        RunningCopy running(folder.path());
        QSignalSpy forward(&running, &RunningCopy::comeForwardRequested);
        QVERIFY(running.listen());
        const QFileInfo socket(path);
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        const QFileInfo runtime(socket.absolutePath());
        QCOMPARE(runtime.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(askWhileRunning(folder.path()));
        QTRY_COMPARE(forward.size(), 1);
    }

    // Whatever else comes over the socket does nothing.
    void otherRequestsAreRefused()
    {
        QTemporaryDir folder;
        RunningCopy running(folder.path());
        QSignalSpy forward(&running, &RunningCopy::comeForwardRequested);
        QVERIFY(running.listen());
        QLocalSocket socket;
        socket.connectToServer(RunningCopy::socketPath(folder.path()));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(QByteArray(1000, 'x'));
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(forward.size(), 0);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestRunningCopy)
#include "test_running_copy.moc"
