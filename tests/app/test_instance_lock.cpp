#include "TestMain.h"

#include "app/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>
#include <sys/stat.h>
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

    // Whatever a lock file holds, only a process holding it counts: one left
    // by a crash (empty, cut short, naming a process that is gone or one that
    // lives but never locked it) is taken over.
    void lockNoProcessHoldsIsStale_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\xff\x00 not a lock\n", 15);
        QTest::newRow("a process that is gone") << QByteArray("999999999\nquorvant\nhost\n");
        QTest::newRow("a living process that never locked it") << QByteArray::number(qint64(::getpid()));
    }
    void lockNoProcessHoldsIsStale()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        const QString path = folder.filePath(InstanceLock::lockFileName());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(contents), contents.size());
        }
        {
            InstanceLock lock(folder.path());
            QCOMPARE(lock.tryAcquire(), InstanceLock::Result::Acquired);
            InstanceLock second(folder.path());
            QCOMPARE(second.tryAcquire(), InstanceLock::Result::HeldByAnother);
        }
        // Let go of at the end: the next copy takes the folder.
        InstanceLock next(folder.path());
        QCOMPARE(next.tryAcquire(), InstanceLock::Result::Acquired);
    }

    // Anything but a regular file of this user at the lock file's name is
    // refused with the reason, at once (a named pipe opened to read would
    // wait for a writer for ever), and left as it is.
    void oddLockFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << u"pipe"_s << u"it is a named pipe, not a regular file"_s;
        QTest::newRow("link to a file") << u"link"_s << u"it is a symbolic link, not a regular file"_s;
        QTest::newRow("dangling link") << u"dangling"_s << u"it is a symbolic link, not a regular file"_s;
        QTest::newRow("folder") << u"folder"_s << u"it is a folder, not a regular file"_s;
        QTest::newRow("another user's file") << u"other"_s << u"it belongs to another user"_s;
    }
    void oddLockFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(InstanceLock::lockFileName());
        const QString target = folder.filePath(u"target.txt"_s);
        const QByteArray name = QFile::encodeName(path);
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept\n");
        }
        if (kind == u"pipe"_s)
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == u"link"_s)
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        else if (kind == u"dangling"_s)
            QCOMPARE(::symlink(QFile::encodeName(folder.filePath(u"none"_s)).constData(), name.constData()), 0);
        else if (kind == u"folder"_s)
            QVERIFY(QDir().mkdir(path));
        else {
            if (::geteuid() != 0)
                QSKIP("another user's file needs root");
            QVERIFY(QFile::copy(target, path));
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        }
        struct stat before {};
        QCOMPARE(::lstat(name.constData(), &before), 0);

        InstanceLock lock(folder.path());
        QCOMPARE(lock.tryAcquire(), InstanceLock::Result::Refused);
        QCOMPARE(lock.problem(), reason);
        const QString text = InstanceLock::refusedText(folder.path(), lock.problem());
        QVERIFY(text.contains(folder.path()));
        QVERIFY(text.contains(reason));

        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(QFileInfo::exists(folder.filePath(u"none"_s)), false);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\n"));
    }

    // A second start of the real program on the same folder ends at once
    // and quietly (a message box would keep it waiting), the first one
    // running on.
    void secondStartEndsQuietly()
    {
        RunningProgram first;
        QVERIFY(first.start());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first.lockPath()), 60000);
        QProcess second;
        second.setProcessEnvironment(first.process.processEnvironment());
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(first.programFolder() + u"/quorvant"_s, {});
        QVERIFY(second.waitForStarted(30000));
        const bool ended = second.waitForFinished(30000);
        if (!ended)
            second.kill();
        QVERIFY2(ended, "the second copy did not end (a message box?)");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.process.state(), QProcess::Running);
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
