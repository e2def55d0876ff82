#include "TestMain.h"

#include "app/SettingsStore.h"

#include <QFile>
#include <QSettings>

class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storeLivesInTheUsersConfigFolder()
    {
        QCOMPARE(settingsFilePath(), testRootFolder() + QStringLiteral("/config/Quorvant/Quorvant.ini"));
    }

    void missingKeyReadsAsDefault()
    {
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("neverWritten"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
    }

    void emptyValueBeatsTheDefault()
    {
        QVERIFY(writeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QString()));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QStringLiteral("dflt")), QString());
    }

    void valuesRoundTripAndAreOnDiskAtOnce_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Type Subject Here";
        QTest::newRow("commas") << "one, two,three";
        QTest::newRow("line breaks") << "line one\r\nline two\r\n\r\n";
        QTest::newRow("leading and trailing spaces") << "  padded  ";
        QTest::newRow("single space") << " ";
        QTest::newRow("markup") << "<a href='";
        QTest::newRow("at sign first") << "@home";
        QTest::newRow("equals and semicolon") << "a=b;c";
        QTest::newRow("quotes and backslash") << "say \"hi\" \\ there";
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße – 日本");
        QTest::newRow("number") << "-1";
    }
    void valuesRoundTripAndAreOnDiskAtOnce()
    {
        QFETCH(QString, value);
        QVERIFY(writeSetting(QStringLiteral("data"), QStringLiteral("probe"), value));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("probe"), QString()), value);
        // A fresh reader of the file sees the value: nothing waits in memory.
        QSettings fresh(settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(fresh.value(QStringLiteral("data/probe")).toString(), value);
    }

    void sectionsAreSeparate()
    {
        writeSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("0"));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("showHelp"), QStringLiteral("1")),
                 QStringLiteral("1"));
        QCOMPARE(readSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("1")),
                 QStringLiteral("0"));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
