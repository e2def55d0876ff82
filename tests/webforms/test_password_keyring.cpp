#include <QApplication>

#include "NamedChild.h"
#include "TestMain.h"

#include "app/DataFolder.h"
#include "kit/widgets/MessageBox.h"
#include "webforms/ForumsPane.h"
#include "webforms/LoginFile.h"
#include "webforms/PasswordKeyring.h"
#include "webforms/PasswordProtector.h"
#include "webforms/SecretServiceKey.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

using KeyPlace = PasswordProtector::KeyPlace;
using KeyringState = PasswordProtector::KeyringState;
using Status = SecretServiceKey::Status;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

QString seal(PasswordProtector &protector, const QString &password)
{
    QString sealed;
    QString error;
    if (!protector.protect(password, &sealed, &error))
        qFatal("could not protect: %s", qPrintable(error));
    return sealed;
}

// Runs the event loop until the keyring's first answer (or 15 s).
template<typename Ask>
Status firstAnswer(Ask ask, QByteArray *key = nullptr)
{
    SecretServiceKey keyring;
    std::optional<Status> got;
    ask(keyring, [&](Status status, const QByteArray &bytes, const QString &) {
        if (got)
            return;
        got = status;
        if (key)
            *key = bytes;
    });
    QElapsedTimer waited;
    waited.start();
    while (!got && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return got.value_or(Status::NoAnswer);
}

Status readKeyring(QByteArray *key = nullptr)
{
    return firstAnswer([](SecretServiceKey &keyring, auto answer) { keyring.read(answer); }, key);
}

Status removeFromKeyring()
{
    return firstAnswer([](SecretServiceKey &keyring, auto answer) { keyring.remove(answer); });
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

} // namespace

// The secret of the Secret Service's messages: session, parameters, value
// and content type.
struct KeyringSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
Q_DECLARE_METATYPE(KeyringSecret)

QDBusArgument &operator<<(QDBusArgument &argument, const KeyringSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, KeyringSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

// Unlocks the login collection with its password, as the user does in the
// desktop's keyring program: nothing of the program under test is involved.
bool unlockKeyring()
{
    qDBusRegisterMetaType<KeyringSecret>();
    QDBusMessage open = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"OpenSession"_s);
    open << u"plain"_s << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = QDBusConnection::sessionBus().call(open);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2)
        return false;
    const KeyringSecret secret{qdbus_cast<QDBusObjectPath>(opened.arguments().at(1)), {}, "quorvant-test",
                               u"text/plain"_s};
    QDBusMessage unlock = QDBusMessage::createMethodCall(
        u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
        u"org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"_s, u"UnlockWithMasterPassword"_s);
    unlock << QVariant::fromValue(QDBusObjectPath(u"/org/freedesktop/secrets/collection/login"_s))
           << QVariant::fromValue(secret);
    const QDBusMessage unlocked = QDBusConnection::sessionBus().call(unlock);
    if (unlocked.type() != QDBusMessage::ReplyMessage)
        qWarning() << "unlock:" << unlocked.errorMessage();
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

bool keyringOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.secrets"_s).value();
}

// A protector with its key in the keyring, asked the way the pane asks.
struct KeyringProtector {
    explicit KeyringProtector(const QString &keyFile)
        : protector(keyFile, KeyPlace::Keyring)
        , keyring(protector)
    {
        keyring.start();
        waitFor([this] { return protector.keyringState() != KeyringState::Asking; });
    }
    template<typename Done>
    static void waitFor(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    PasswordProtector protector;
    PasswordKeyring keyring;
};

// The "Your Forums" pane with its key in the keyring.
struct PaneFixture {
    explicit PaneFixture(const QString &keyFile, int timeLimit = SecretServiceKey::defaultTimeLimit)
        : pane(keyFile, nullptr, KeyPlace::Keyring)
        , lstPosts2(child<QListWidget>(pane, "lstPosts2"))
        , txtPassword(child<QLineEdit>(pane, "txtPassword"))
    {
        pane.keyring()->setTimeLimit(timeLimit);
        QObject::connect(&pane, &ForumsPane::statusText, &pane, [this](StatusPanel panel, const QString &text) {
            if (panel == StatusPanel::Status)
                statusTexts << text;
        });
    }
    ForumsPane pane;
    QListWidget *lstPosts2;
    QLineEdit *txtPassword;
    QStringList statusTexts;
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
    std::unique_ptr<QProcess> m_restartedKeyring;

    QString keyFile() const { return m_config.filePath(u"passwords.key"_s); }

    // A password sealed with the keyring's own key, as a run with the
    // keyring would save it.
    QString sealedByKeyring(const QString &password)
    {
        KeyringProtector asked(keyFile());
        asked.keyring.keyNeeded();
        KeyringProtector::waitFor([&] { return asked.protector.hasKeyringKey(); });
        if (!asked.protector.hasKeyringKey())
            qFatal("the keyring gave no key");
        return seal(asked.protector, password);
    }

    // Opens the file's third field of each record with the keyring's key and
    // the key file's: "address / user|password" ("?" when none opens it).
    QStringList fileLogins()
    {
        KeyringProtector asked(keyFile());
        QStringList out;
        for (const QByteArray &line : fileBytes(loginFilePath()).split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('|');
            if (fields.size() < 3)
                continue;
            const PasswordProtector::OpenedField opened = asked.protector.open(QString::fromLatin1(fields.at(2)));
            out << QString::fromLatin1(fields.at(0)) + u" / "_s + QString::fromLatin1(fields.at(1)) + u'|'
                    + (opened.kind == PasswordProtector::FieldKind::Unopenable ? u"?"_s : opened.password);
        }
        return out;
    }

    // Ends the keyring daemon (the first one, or the one started again).
    void endKeyring()
    {
        if (m_restartedKeyring) {
            m_restartedKeyring->terminate();
            QVERIFY(m_restartedKeyring->waitForFinished());
        } else {
            QCOMPARE(::kill(pid_t(qEnvironmentVariableIntValue("QUORVANT_TEST_KEYRING_PID")), SIGTERM), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!keyringOnBus(), 10000);
    }

    void startKeyringAgain()
    {
        const QString home = qEnvironmentVariable("QUORVANT_TEST_KEYRING_HOME");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, home + u"/keyring-data"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/runtime"_s);
        environment.insert(u"HOME"_s, home);
        m_restartedKeyring = std::make_unique<QProcess>();
        m_restartedKeyring->setProcessEnvironment(environment);
        m_restartedKeyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_restartedKeyring->start(u"gnome-keyring-daemon"_s,
                                  {u"--unlock"_s, u"--foreground"_s, u"--components=secrets"_s});
        QVERIFY(m_restartedKeyring->waitForStarted());
        m_restartedKeyring->write("quorvant-test");
        m_restartedKeyring->closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(keyringOnBus(), 10000);
    }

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
        QFile::remove(loginFilePath());
        if (m_keyring)
            QCOMPARE(removeFromKeyring() == Status::NoAnswer, false);
    }

    void cleanupTestCase()
    {
        if (m_restartedKeyring) {
            m_restartedKeyring->terminate();
            m_restartedKeyring->waitForFinished();
        }
    }

    void keyringSeenOnlyWhenOnTheBus()
    {
        QCOMPARE(SecretServiceKey::serviceAvailable(), m_keyring);
        QCOMPARE(readKeyring(), m_keyring ? Status::Missing : Status::NoService);
    }

    void newKeyGoesToTheKeyringOrTheKeyFile()
    {
        QString field;
        {
            KeyringProtector asked(keyFile());
            QCOMPARE(asked.protector.keyringState(), m_keyring ? KeyringState::Empty : KeyringState::Absent);
            if (m_keyring) {
                // Nothing sealed before the keyring keeps the new key.
                QString error;
                QVERIFY(!asked.protector.protect(u"early"_s, &field, &error));
                QVERIFY(field.isEmpty());
                asked.keyring.keyNeeded();
                KeyringProtector::waitFor([&] { return asked.protector.hasKeyringKey(); });
            }
            field = seal(asked.protector, u"s3cret|x"_s);
        }
        QVERIFY(field.startsWith(u"qv1:"_s));
        QByteArray inKeyring;
        if (m_keyring) {
            QVERIFY(!QFile::exists(keyFile()));
            QCOMPARE(readKeyring(&inKeyring), Status::Ok);
            QCOMPARE(inKeyring.size(), 32);
        } else {
            QCOMPARE(QFileInfo(keyFile()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(fileBytes(keyFile()).size(), 32);
        }
        // The next start finds the same key.
        KeyringProtector later(keyFile());
        const PasswordProtector::OpenedField opened = later.protector.open(field);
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

        KeyringProtector asked(keyFile());
        KeyringProtector::waitFor([&] { return asked.protector.hasKeyringKey(); });
        QCOMPARE(asked.protector.open(field).password, u"old one"_s);
        QByteArray inKeyring;
        QCOMPARE(readKeyring(&inKeyring), Status::Ok);
        QCOMPARE(inKeyring, fileKey);
        QVERIFY(!QFile::exists(keyFile()));
        // New passwords are sealed with that same key.
        KeyringProtector later(keyFile());
        QCOMPARE(later.protector.open(field).password, u"old one"_s);
        QCOMPARE(later.protector.open(seal(asked.protector, u"new"_s)).password, u"new"_s);
    }

    // A keyring daemon that is stopped answers nothing: the pane starts at
    // once, typing goes on without a box or a wait, the typed password stays
    // in the box (Paste Password types it) and in no file in clear, and the
    // pane closes at once. When the daemon goes on, the key it gives late is
    // taken and the waiting password saved, sealed.
    void stoppedKeyringNeverHoldsTheWindow()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        const pid_t daemon = pid_t(qEnvironmentVariableIntValue("QUORVANT_TEST_KEYRING_PID"));
        QVERIFY(daemon > 0);
        const QString alpha = sealedByKeyring(u"alpha"_s);
        const QByteArray before =
            "http://a.example/|ann|" + alpha.toLatin1() + "\r\n\r\nhttp://b.example/|bob|\r\n\r\n";
        writeFile(loginFilePath(), before);

        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        struct Continue {
            pid_t pid;
            ~Continue() { ::kill(pid, SIGCONT); }
        } continueAtEnd{daemon};
        QElapsedTimer clock;
        for (int run = 0; run < 2; ++run) {
            auto fixture = std::make_unique<PaneFixture>(keyFile(), 400);
            clock.start();
            QVERIFY(fixture->pane.loadLogins().ok);
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            fixture->lstPosts2->setCurrentRow(1);
            clock.start();
            QTest::keyClicks(fixture->txtPassword, u"typed"_s);
            QTRY_VERIFY(!fixture->pane.loginSavePending());
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(fixture->txtPassword->text(), u"typed"_s);
            // No answer in time: said once, as not answering (not as
            // locked), beside the boxes and in the status bar, never in a box.
            QTRY_VERIFY2(child<QLabel>(fixture->pane, "lblKeyNote")->text().contains(u"Keyring not answering"_s),
                         qPrintable(child<QLabel>(fixture->pane, "lblKeyNote")->text()));
            QVERIFY(child<QLabel>(fixture->pane, "lblKeyNote")->isVisibleTo(&fixture->pane));
            QTest::keyClicks(fixture->txtPassword, u"!"_s);
            QTRY_VERIFY(!fixture->pane.loginSavePending());
            QCOMPARE(fixture->statusTexts.count(PasswordProtector::keyringSilentText()), 1);
            QCOMPARE(fixture->statusTexts.count(PasswordProtector::keyringLockedText()), 0);
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));
            QVERIFY(!fileBytes(loginFilePath()).contains("typed"));
            QCOMPARE(fileBytes(loginFilePath()), before);
            if (run == 1) {
                // The daemon goes on: its late answer opens the passwords
                // and the waiting one is saved, sealed.
                QCOMPARE(::kill(daemon, SIGCONT), 0);
                QTRY_VERIFY_WITH_TIMEOUT(fileBytes(loginFilePath()) != before, 15000);
                QTRY_VERIFY(!child<QLabel>(fixture->pane, "lblKeyNote")->isVisibleTo(&fixture->pane));
                fixture->lstPosts2->setCurrentRow(0);
                QCOMPARE(fixture->txtPassword->text(), u"alpha"_s);
                QVERIFY(!fileBytes(loginFilePath()).contains("typed"));
            }
            clock.start();
            fixture.reset();
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        }
        QCOMPARE(fileLogins(), (QStringList{u"http://a.example/ / ann|alpha"_s, u"http://b.example/ / bob|typed!"_s}));
        QVERIFY(!QFile::exists(keyFile()));
    }

    // A new password typed for a forum whose sealed password waits for a
    // keyring that does not answer: the file keeps the sealed field (never
    // an empty one) until the new password can be sealed.
    void waitingPasswordKeepsTheSealedField()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        const pid_t daemon = pid_t(qEnvironmentVariableIntValue("QUORVANT_TEST_KEYRING_PID"));
        QVERIFY(daemon > 0);
        const QByteArray before = "http://a.example/|ann|" + sealedByKeyring(u"alpha"_s).toLatin1() + "\r\n\r\n";
        writeFile(loginFilePath(), before);
        QCOMPARE(::kill(daemon, SIGSTOP), 0);
        struct Continue {
            pid_t pid;
            ~Continue() { ::kill(pid, SIGCONT); }
        } continueAtEnd{daemon};
        auto fixture = std::make_unique<PaneFixture>(keyFile(), 400);
        QVERIFY(fixture->pane.loadLogins().ok);
        fixture->lstPosts2->setCurrentRow(0);
        QTest::keyClicks(fixture->txtPassword, u"beta"_s);
        QTRY_VERIFY(!fixture->pane.loginSavePending());
        QTRY_VERIFY(child<QLabel>(fixture->pane, "lblKeyNote")->text().contains(u"Keyring not answering"_s));
        QTest::keyClicks(fixture->txtPassword, u"!"_s);
        QTRY_VERIFY(!fixture->pane.loginSavePending());
        QCOMPARE(fileBytes(loginFilePath()), before);
        QCOMPARE(::kill(daemon, SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(fileBytes(loginFilePath()) != before, 15000);
        QCOMPARE(fileLogins(), (QStringList{u"http://a.example/ / ann|beta!"_s}));
    }

    // The keyring goes away and comes back, during a run and between runs:
    // no second key is made while passwords sealed with the keyring's wait;
    // a password typed meanwhile is saved, sealed, once it is back; a key
    // file made earlier seals meanwhile, and both keys open their passwords.
    void keyringGoneAndBack()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        const QString alpha = sealedByKeyring(u"alpha"_s);
        writeFile(loginFilePath(), "http://a.example/|ann|" + alpha.toLatin1() + "\r\n\r\nhttp://b.example/|bob|\r\n\r\n");
        endKeyring();

        {
            PaneFixture fixture(keyFile());
            QCOMPARE(fixture.pane.loadLogins().unopenedPasswords, 1);
            fixture.lstPosts2->setCurrentRow(1);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QVERIFY(!QFile::exists(keyFile()));
            QVERIFY(!fileBytes(loginFilePath()).contains("typed"));
            QVERIFY(fileBytes(loginFilePath()).contains(alpha.toLatin1()));
            QVERIFY(child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane));
            QVERIFY(fixture.statusTexts.contains(PasswordProtector::keyringAwayText()));
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));

            // Back while the pane runs: the waiting password is saved.
            startKeyringAgain();
            QTRY_VERIFY_WITH_TIMEOUT(!child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane), 10000);
            fixture.lstPosts2->setCurrentRow(0);
            QCOMPARE(fixture.txtPassword->text(), u"alpha"_s);
        }
        QCOMPARE(fileLogins(), (QStringList{u"http://a.example/ / ann|alpha"_s, u"http://b.example/ / bob|typed"_s}));
        QVERIFY(!QFile::exists(keyFile()));

        // A key file from an earlier run without the keyring seals the
        // passwords typed while the keyring is away.
        endKeyring();
        {
            PasswordProtector fileOnly(keyFile());
            QVERIFY(!seal(fileOnly, u"made"_s).isEmpty());
        }
        const QByteArray fileKey = fileBytes(keyFile());
        {
            PaneFixture fixture(keyFile());
            QCOMPARE(fixture.pane.loadLogins().unopenedPasswords, 2);
            fixture.lstPosts2->setCurrentRow(1);
            QTest::keyClicks(fixture.txtPassword, u"beta"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QVERIFY(!fileBytes(loginFilePath()).contains("beta"));
            QVERIFY(!child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane));
        }

        startKeyringAgain();
        {
            PaneFixture fixture(keyFile());
            QVERIFY(fixture.pane.loadLogins().ok);
            fixture.lstPosts2->setCurrentRow(0);
            QTRY_COMPARE(fixture.txtPassword->text(), u"alpha"_s);
            fixture.lstPosts2->setCurrentRow(1);
            QCOMPARE(fixture.txtPassword->text(), u"beta"_s);
            QVERIFY(!child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane));
        }
        // The key file holds another key than the keyring: it stays.
        QCOMPARE(fileBytes(keyFile()), fileKey);
        QCOMPARE(fileLogins(), (QStringList{u"http://a.example/ / ann|alpha"_s, u"http://b.example/ / bob|beta"_s}));
    }

    void unlockedLaterIsNoticedWhenAPasswordIsWanted_data()
    {
        QTest::addColumn<bool>("paste");
        QTest::newRow("a password saved") << false;
        QTest::newRow("a closed password pasted") << true;
    }
    // Locked at start, unlocked later in the run by the user without any
    // prompt of the program: the next save, or a paste of a password still
    // closed, finds it open; the closed password opens and the one typed
    // meanwhile is saved, sealed.
    void unlockedLaterIsNoticedWhenAPasswordIsWanted()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        QFETCH(bool, paste);
        const QString alpha = sealedByKeyring(u"alpha"_s);
        writeFile(loginFilePath(), "http://a.example/|ann|" + alpha.toLatin1() + "\r\n\r\nhttp://b.example/|bob|\r\n\r\n");
        QVERIFY(lockKeyring());
        {
            PaneFixture fixture(keyFile());
            const auto unlockAfterAFailure = qScopeGuard([] { unlockKeyring(); });
            QVERIFY(fixture.pane.loadLogins().ok);
            const auto *note = child<QLabel>(fixture.pane, "lblKeyNote");
            const QString locked = u"Keyring locked: passwords are kept for this session only."_s;
            QTRY_COMPARE(note->text(), locked);
            fixture.lstPosts2->setCurrentRow(1);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QVERIFY(!fileBytes(loginFilePath()).contains("typed"));

            QVERIFY(unlockKeyring());
            QCOMPARE(readKeyring(), Status::Ok);
            if (paste) {
                fixture.lstPosts2->setCurrentRow(0);
                QCOMPARE(fixture.txtPassword->text(), QString());
                child<QPushButton>(fixture.pane, "cmdPaste2")->click();
                QTRY_COMPARE_WITH_TIMEOUT(fixture.txtPassword->text(), u"alpha"_s, 10000);
            } else {
                QTest::keyClicks(fixture.txtPassword, u"!"_s);
                QTRY_VERIFY(!fixture.pane.loginSavePending());
            }
            QTRY_VERIFY_WITH_TIMEOUT(!note->isVisibleTo(&fixture.pane), 10000);
            fixture.lstPosts2->setCurrentRow(0);
            QCOMPARE(fixture.txtPassword->text(), u"alpha"_s);
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));
        }
        const QString typed = paste ? u"typed"_s : u"typed!"_s;
        QCOMPARE(fileLogins(), (QStringList{u"http://a.example/ / ann|alpha"_s, u"http://b.example/ / bob|"_s + typed}));
        QVERIFY(!fileBytes(loginFilePath()).contains(typed.toLatin1()));
        QVERIFY(!QFile::exists(keyFile()));
    }

    // Last: the keyring stays locked from here on.
    void lockedKeyringLosesNothing()
    {
        if (!m_keyring)
            QSKIP("needs the keyring");
        const QString sealedAlpha = sealedByKeyring(u"alpha"_s);
        // A key file not moved yet (another key, from an older version).
        const QString oldKeyFile = m_config.filePath(u"old/passwords.key"_s);
        QString sealedOld;
        {
            PasswordProtector fileOnly(oldKeyFile);
            sealedOld = seal(fileOnly, u"older"_s);
        }
        const QByteArray before =
            "http://a.example/|ann|" + sealedAlpha.toLatin1() + "\r\n\r\nhttp://b.example/|bob|\r\n\r\n";
        writeFile(loginFilePath(), before);

        QVERIFY(lockKeyring());
        QCOMPARE(readKeyring(), Status::Refused);

        // The key file still opens its passwords and stays where it is.
        {
            KeyringProtector asked(oldKeyFile);
            QCOMPARE(asked.protector.keyringState(), KeyringState::Refused);
            QCOMPARE(asked.protector.open(sealedOld).password, u"older"_s);
            QVERIFY(QFile::exists(oldKeyFile));
        }

        // The locked passwords are said once, beside the boxes; typing a
        // password then adds no box, and the typed text stays in the box.
        {
            PaneFixture fixture(keyFile());
            QCOMPARE(fixture.pane.loadLogins().unopenedPasswords, 0);
            QTRY_VERIFY(child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane));
            QCOMPARE(fixture.lstPosts2->count(), 2);
            fixture.lstPosts2->setCurrentRow(1);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QCOMPARE(fixture.txtPassword->text(), u"typed"_s);
            fixture.lstPosts2->setCurrentRow(0);
            QVERIFY(fixture.pane.saveLogins());
            QCOMPARE(fixture.statusTexts.count(PasswordProtector::keyringLockedText()), 1);
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));
            QCOMPARE(fileBytes(loginFilePath()), before);
        }
        // With nothing locked at start-up, the first password typed says it,
        // once, and never in a box.
        const QByteArray noPasswords = "http://b.example/|bob|\r\n\r\n";
        writeFile(loginFilePath(), noPasswords);
        {
            PaneFixture fixture(keyFile());
            QVERIFY(fixture.pane.loadLogins().ok);
            fixture.lstPosts2->setCurrentRow(0);
            QTest::keyClicks(fixture.txtPassword, u"typed"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QTRY_COMPARE(fixture.statusTexts.count(PasswordProtector::keyringLockedText()), 1);
            QTest::keyClicks(fixture.txtPassword, u"!"_s);
            QTRY_VERIFY(!fixture.pane.loginSavePending());
            QCOMPARE(fixture.statusTexts.count(PasswordProtector::keyringLockedText()), 1);
            QVERIFY(child<QLabel>(fixture.pane, "lblKeyNote")->isVisibleTo(&fixture.pane));
            QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u"\n---\n"_s)));
            QCOMPARE(fileBytes(loginFilePath()), noPasswords);
        }
        QVERIFY(!QFile::exists(keyFile()));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestPasswordKeyring)
#include "test_password_keyring.moc"
