/*
 * Checks that settings written through writeSetting come back unchanged from readSetting and from
 * a separate QSettings reader of the same file. All tests share one store under the test root, and
 * values stay in it from one test to the next, so a test that needs a fresh file removes it first.
 * The last test also covers the file's permissions, both when the write creates it and when it
 * existed before.
 */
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
        // The key's presence decides, not its content: an emptied value must not bring the default
        // back.
        QVERIFY(writeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QString()));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QStringLiteral("dflt")), QString());
    }

    void valuesRoundTripAndAreOnDiskAtOnce_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Type Subject Here";
        // QSettings reads unquoted commas in an INI file as a list, whose toString would be empty,
        // so the value must be stored quoted.
        QTest::newRow("commas") << "one, two,three";
        QTest::newRow("line breaks") << "line one\r\nline two\r\n\r\n";
        QTest::newRow("leading and trailing spaces") << "  padded  ";
        QTest::newRow("single space") << " ";
        QTest::newRow("markup") << "<a href='";
        // QSettings marks its encoded types with a leading @, so a plain one has to be escaped on
        // disk.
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
        // The slash joins section and key: this is "probe" under [data].
        QCOMPARE(fresh.value(QStringLiteral("data/probe")).toString(), value);
    }

    void sectionsAreSeparate()
    {
        // The stored "0" differs from the default "1" used below, so a read from the wrong section
        // shows up.
        writeSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("0"));
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("showHelp"), QStringLiteral("1")),
                 QStringLiteral("1"));
        QCOMPARE(readSetting(QStringLiteral("Settings"), QStringLiteral("showHelp"), QStringLiteral("1")),
                 QStringLiteral("0"));
    }

    void storeIsReadableByItsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::newRow("created by the write") << false;
        QTest::newRow("left readable by an older version") << true;
    }
    void storeIsReadableByItsOwnerOnly()
    {
        // The store keeps the draft message, which is nobody else's to read.
        QFETCH(bool, existsBefore);
        // Earlier tests have already created the store; without this the "created by the write"
        // row would test an existing file.
        const QString path = settingsFilePath();
        QFile::remove(path);
        if (existsBefore) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[data]\nlastSubject=old\n");
            old.close();
            // Group and other read rights are added explicitly so that the row does not depend on
            // the umask.
            QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        QVERIFY(writeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QStringLiteral("draft text")));
        // Qt reports the owner's rights and the current user's rights as separate flags; both sets
        // appear because the test runs as the file's owner.
        QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser);
        QSettings fresh(path, QSettings::IniFormat);
        QCOMPARE(fresh.value(QStringLiteral("data/lastMessage")).toString(), QStringLiteral("draft text"));
        // A second write keeps the file private.
        QVERIFY(writeSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QStringLiteral("more")));
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
