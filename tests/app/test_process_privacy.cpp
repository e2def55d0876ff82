#include "TestMain.h"

#include "app/ProcessPrivacy.h"

#include <QFile>

#include <sys/prctl.h>
#include <sys/resource.h>

// The process as keepMemoryPrivate leaves it: its own view of its limits and
// its dumpable flag, and the kernel's view in /proc.
class TestProcessPrivacy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noCoreAndNotDumpable()
    {
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
        QCOMPARE(keepMemoryPrivate(), QString());

        rlimit core{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &core), 0);
        QCOMPARE(core.rlim_cur, rlim_t(0));
        QCOMPARE(core.rlim_max, rlim_t(0));
        // Not to be raised again.
        const rlimit raised{RLIM_INFINITY, RLIM_INFINITY};
        if (::geteuid() != 0)
            QCOMPARE(::setrlimit(RLIMIT_CORE, &raised), -1);
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), undumpableInThisBuild() ? 0 : 1);

        QFile limits(QStringLiteral("/proc/self/limits"));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QByteArray text = limits.readAll();
        const qsizetype line = text.indexOf("Max core file size");
        QVERIFY(line >= 0);
        QCOMPARE(text.mid(line).left(text.indexOf('\n', line) - line).simplified(),
                 QByteArray("Max core file size 0 0 bytes"));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestProcessPrivacy)
#include "test_process_privacy.moc"
