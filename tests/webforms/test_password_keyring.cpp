#include <QApplication>

#include "TestMain.h"

#include "app/DataFolder.h"
#include "ui/MessageBox.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordProtector.h"
#include "webforms/SecretServiceKey.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using KeyPlace = PasswordProtector::KeyPlace;
using Status = SecretServiceKey::Status;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString seal(PasswordProtector &protector, const QString &password)
{
    QString sealed;
    QString error;
    if (!protector.protect(password, &sealed, &error))
        qFatal("could not protect: %s", qPrintable(error));
    return sealed;
}

// Locks the keyring's login collection the way a screen locker or the user
// would; nothing here can unlock it again without a prompt.
bool lockKeyring()
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s)});
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

// The "Your Forums" pane with its key in the keyring.
struct PaneFixture {
    explicit PaneFixture(const QString &keyFile)
        : pane(keyFile, nullptr, KeyPlace::Keyring)
        , lstPosts2(pane.lstPosts2)
        , txtPassword(pane.txtPassword)
    {
    }
    ForumsPane pane;
    QListWidget *lstPosts2;
    QLineEdit *txtPassword;
};

} // namespace

// Where the password key lives: in a real GNOME keyring on a private bus, or,
// with no keyring on the bus, in the 0600 key file. The same program runs on
// both buses (QUORVANT_TEST_BUS says which).
class TestPasswordKeyring : public QObject
{
    Q_OBJECT

    const bool m_keyring = qgetenv("QUORVANT_TEST_BUS") == "keyring";
    QTemporaryDir m_config;
    QStringList m_boxes;

    QString keyFile() const { return m_config.filePath(u"passwords.key"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("QUORVANT_TEST_BUS"), "run through run_on_private_bus.sh");
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes << request.text; });
    }

    void init()
    {
        m_boxes.clear();
        QFile::remove(keyFile());
        if (m_keyring)
            SecretServiceKey().remove();
    }

    void keyringSeenOnlyWhenOnTheBus()
    {
        QCOMPARE(SecretServiceKey::serviceAvailable(), m_keyring);
        QByteArray key;
        QCOMPARE(SecretServiceKey().read(&key), m_keyring ? Status::Missing : Status::NoService);
    }

    void newKeyGoesToTheKeyringOrTheKeyFile()
    {
        QString field;
        {
            PasswordProtector protector(keyFile(), KeyPlace::Keyring);
            field = seal(protector, u"s3cret|x"_s);
        }
        QVERIFY(field.startsWith(u"qv1:"_s));
        QByteArray inKeyring;
        if (m_keyring) {
            QVERIFY(!QFile::exists(keyFile()));
            QCOMPARE(SecretServiceKey().read(&inKeyring), Status::Ok);
            QCOMPARE(inKeyring.size(), 32);
        } else {
            QCOMPARE(QFileInfo(keyFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(fileBytes(keyFile()).size(), 32);
        }
        // The next start finds the same key.
        PasswordProtector later(keyFile(), KeyPlace::Keyring);
        const PasswordProtector::OpenedField opened = later.open(field);
        QCOMPARE(opened.kind, PasswordProtector::FieldKind::Opened);
        QCOMPARE(opened.password, u"s3cret|x"_s);
    }

    void keyFileMovesIntoTheKeyringUnchanged()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        QString field;
        {
            PasswordProtector fileOnly(keyFile());
            field = seal(fileOnly, u"old one"_s);
        }
        const QByteArray fileKey = fileBytes(keyFile());
        QCOMPARE(fileKey.size(), 32);

        PasswordProtector protector(keyFile(), KeyPlace::Keyring);
        QCOMPARE(protector.open(field).password, u"old one"_s);
        QByteArray inKeyring;
        QCOMPARE(SecretServiceKey().read(&inKeyring), Status::Ok);
        QCOMPARE(inKeyring, fileKey);
        QVERIFY(!QFile::exists(keyFile()));
        // New passwords are sealed with that same key.
        PasswordProtector later(keyFile(), KeyPlace::Keyring);
        QCOMPARE(later.open(field).password, u"old one"_s);
        QCOMPARE(later.open(seal(protector, u"new"_s)).password, u"new"_s);
    }

    // Last: the keyring stays locked from here on.
    void lockedKeyringLosesNothing()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        QString sealedAlpha;
        {
            PasswordProtector protector(keyFile(), KeyPlace::Keyring);
            sealedAlpha = seal(protector, u"alpha"_s);
        }
        // A key file not moved yet (another key, from an older version).
        const QString oldKeyFile = m_config.filePath(u"old/passwords.key"_s);
        QString sealedOld;
        {
            PasswordProtector fileOnly(oldKeyFile);
            sealedOld = seal(fileOnly, u"older"_s);
        }
        const QByteArray before = "http://a.example/|ann|" + sealedAlpha.toLatin1() + "\r\n\r\nhttp://b.example/|bob|\r\n\r\n";
        QFile posts2(loginFilePath());
        QVERIFY(posts2.open(QIODevice::WriteOnly | QIODevice::Truncate));
        posts2.write(before);
        posts2.close();

        QVERIFY(lockKeyring());
        QByteArray ignored;
        QCOMPARE(SecretServiceKey().read(&ignored), Status::Refused);

        // The key file still opens its passwords and stays where it is.
        {
            PasswordProtector protector(oldKeyFile, KeyPlace::Keyring);
            QCOMPARE(protector.open(sealedOld).password, u"older"_s);
            QVERIFY(QFile::exists(oldKeyFile));
        }

        // At start-up the locked passwords are said once (the main window
        // shows the report); typing a password then adds no box per keystroke.
        {
            PaneFixture fixture(keyFile());
            const ForumsPane::LoadReport report = fixture.pane.loadLogins();
            QVERIFY(report.keyringLocked);
            QCOMPARE(report.unopenedPasswords, 1);
            QCOMPARE(fixture.lstPosts2->count(), 2);
            fixture.lstPosts2->setCurrentRow(1);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            fixture.lstPosts2->setCurrentRow(0);
            QVERIFY(!fixture.pane.saveLogins());
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));
            QCOMPARE(fileBytes(loginFilePath()), before);
        }
        // With nothing locked at start-up, the first failing save says it,
        // once.
        const QByteArray noPasswords = "http://b.example/|bob|\r\n\r\n";
        QVERIFY(posts2.open(QIODevice::WriteOnly | QIODevice::Truncate));
        posts2.write(noPasswords);
        posts2.close();
        {
            PaneFixture fixture(keyFile());
            QVERIFY(!fixture.pane.loadLogins().keyringLocked);
            fixture.lstPosts2->setCurrentRow(0);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            QCOMPARE(m_boxes.size(), 1);
            QVERIFY2(m_boxes.constFirst().contains(u"stay locked until the keyring opens"_s),
                     qPrintable(m_boxes.constFirst()));
            QCOMPARE(fileBytes(loginFilePath()), noPasswords);
        }
        QVERIFY(!QFile::exists(keyFile()));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestPasswordKeyring)
#include "test_password_keyring.moc"
