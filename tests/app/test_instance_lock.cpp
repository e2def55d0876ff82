#include "TestMain.h"

#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The real program, copied into a folder of its own: that folder is then its
// data folder, as for a copy a user unpacked somewhere.
struct RunningProgram {
    QTemporaryDir folder;
    QProcess process;

    QString programFolder() const { return folder.filePath(u"program"_s); }
    QString lockPath() const { return programFolder() + u'/' + InstanceLock::lockFileName(); }

    bool start()
    {
        const QString program = programFolder() + u"/quorvant"_s;
        if (!QDir().mkpath(programFolder()) || !QFile::copy(QStringLiteral(QUORVANT_PROGRAM), program))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const QString path = folder.filePath(QString::fromLatin1(name));
            QDir().mkpath(path);
            env.insert(QString::fromLatin1(name), path);
        }
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        return process.waitForStarted(60000);
    }

    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
};

} // namespace

class TestInstanceLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The running program writes no core file and cannot be read by
    // another process of its user: /proc shows its limits, and an undumpable
    // process's files there belong to root.
    void runningProgramKeepsItsMemory()
    {
        RunningProgram program;
        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(program.lockPath()), 60000);
        const QString proc = u"/proc/"_s + QString::number(program.process.processId());
        QFile limits(proc + u"/limits"_s);
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QByteArray text = limits.readAll();
        const qsizetype line = text.indexOf("Max core file size");
        QVERIFY(line >= 0);
        QCOMPARE(text.mid(line, text.indexOf('\n', line) - line).simplified(),
                 QByteArray("Max core file size 0 0 bytes"));
        if (::geteuid() != 0)
            QCOMPARE(QFileInfo(proc + u"/mem"_s).ownerId(), 0u);
    }

    // A second copy finds the folder taken while the first one runs, and
    // takes it over once the first one has crashed (killed, its lock file
    // left behind).
    void secondCopyIsRefusedUntilTheFirstOneDies()
    {
        RunningProgram first;
        QVERIFY(first.start());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.lockPath()), 60000);
        QCOMPARE(first.process.state(), QProcess::Running);

        InstanceLock second(first.programFolder());
        QCOMPARE(second.tryAcquire(), InstanceLock::Result::HeldByAnother);

        ::kill(pid_t(first.process.processId()), SIGKILL);
        QVERIFY(first.process.waitForFinished(30000));
        QVERIFY(QFileInfo::exists(first.lockPath())); // left behind by the crash
        QCOMPARE(second.tryAcquire(), InstanceLock::Result::Acquired);

        // While this copy holds it, the next one is refused in turn.
        InstanceLock third(first.programFolder());
        QCOMPARE(third.tryAcquire(), InstanceLock::Result::HeldByAnother);
    }

    void alreadyRunningTextNamesTheFolder()
    {
        const QString text = InstanceLock::alreadyRunningText(u"/home/me/quorvant"_s);
        QVERIFY(text.startsWith(u"Quorvant is already running."_s));
        QVERIFY(text.contains(u"/home/me/quorvant"_s));
    }

    void unwritableFolderIsNoReasonToStop()
    {
        InstanceLock lock(u"/proc/no-such-folder"_s);
        QCOMPARE(lock.tryAcquire(), InstanceLock::Result::Unavailable);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestInstanceLock)
#include "test_instance_lock.moc"
