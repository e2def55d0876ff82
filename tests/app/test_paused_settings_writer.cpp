#include "TestMain.h"

#include "app/PausedSettingsWriter.h"
#include "app/SettingsStore.h"

#include <QSettings>
#include <QSignalSpy>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QString section = QStringLiteral("data");

// What the settings file holds now, read afresh as the next start (or a
// process killed now) would find it.
QString onDisk(const QString &key)
{
    return QSettings(settingsFilePath(), QSettings::IniFormat).value(section + QLatin1Char('/') + key).toString();
}

} // namespace

class TestPausedSettingsWriter : public QObject
{
    Q_OBJECT

    int m_writes = 0;
    QString m_subject;
    QString m_body;

private Q_SLOTS:
    void init()
    {
        m_writes = 0;
        setSettingsWriteObserver([this](const QString &) { ++m_writes; });
        writeSetting(section, QStringLiteral("subject"), QStringLiteral("stored"));
        writeSetting(section, QStringLiteral("body"), QStringLiteral("stored body"));
        m_writes = 0;
    }

    void cleanup() { setSettingsWriteObserver({}); }

    // A burst of changes is one rewrite, after the pause, with the last
    // values of every source that changed.
    void aBurstIsWrittenOnceWhenItPauses()
    {
        PausedSettingsWriter writer(100ms);
        writer.track(section, QStringLiteral("subject"), [this] { return m_subject; });
        writer.track(section, QStringLiteral("body"), [this] { return m_body; });
        for (const QString &typed : {u"H"_s, u"He"_s, u"Hel"_s, u"Hell"_s, u"Hello"_s}) {
            m_subject = typed;
            writer.changed(QStringLiteral("subject"));
            m_body = typed + QStringLiteral(" world");
            writer.changed(QStringLiteral("body"));
        }
        QCOMPARE(m_writes, 0);
        QCOMPARE(onDisk(QStringLiteral("subject")), QStringLiteral("stored"));
        QVERIFY(writer.pending());
        QTRY_VERIFY(!writer.pending());
        QCOMPARE(m_writes, 1);
        QCOMPARE(onDisk(QStringLiteral("subject")), QStringLiteral("Hello"));
        QCOMPARE(onDisk(QStringLiteral("body")), QStringLiteral("Hello world"));
    }

    // Only a changed source is read; a value the store already holds is
    // not written again, so a start that restores the draft rewrites nothing.
    void valuesTheStoreHoldsAreNotWrittenAgain()
    {
        int bodyReads = 0;
        PausedSettingsWriter writer(50ms);
        writer.track(section, QStringLiteral("subject"), [] { return QStringLiteral("stored"); });
        writer.track(section, QStringLiteral("body"), [&bodyReads] {
            ++bodyReads;
            return QStringLiteral("stored body");
        });
        writer.changed(QStringLiteral("subject"));
        QTRY_VERIFY(!writer.pending());
        QCOMPARE(bodyReads, 0);
        QCOMPARE(m_writes, 0);

        writer.changed(QStringLiteral("body"));
        writer.markWritten(QStringLiteral("body"));
        QVERIFY(!writer.pending());
        QVERIFY(writer.flush());
        QCOMPARE(bodyReads, 0);
        QCOMPARE(m_writes, 0);
    }

    // At shutdown: what waits and the extra values, one rewrite; an extra
    // value stands for the tracked one of its key.
    void flushWritesWhatWaitsWithTheExtras()
    {
        int bodyReads = 0;
        PausedSettingsWriter writer(10s);
        writer.track(section, QStringLiteral("subject"), [] { return QStringLiteral("typed"); });
        writer.track(section, QStringLiteral("body"), [&bodyReads] {
            ++bodyReads;
            return QStringLiteral("from the box");
        });
        writer.changed(QStringLiteral("subject"));
        writer.changed(QStringLiteral("body"));
        QVERIFY(writer.flush({{section, QStringLiteral("body"), QStringLiteral("given")},
                              {section, QStringLiteral("format"), QStringLiteral("2")}}));
        QCOMPARE(m_writes, 1);
        QCOMPARE(bodyReads, 0);
        QVERIFY(!writer.pending());
        QCOMPARE(onDisk(QStringLiteral("subject")), QStringLiteral("typed"));
        QCOMPARE(onDisk(QStringLiteral("body")), QStringLiteral("given"));
        QCOMPARE(onDisk(QStringLiteral("format")), QStringLiteral("2"));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestPausedSettingsWriter)
#include "test_paused_settings_writer.moc"
