/*
 * Exercises scheduled reply checks from the main window: the kept menu choice, the wording of the
 * notification, closing into the tray, and what a click on the notification brings up. A small
 * D-Bus notification server lives in the same process but on its own connection, so the program's
 * calls and the server's signals really cross the bus. The slots share that server and the
 * settings, and what one slot stores is still there for the next, which is why the slots that
 * start a schedule choose "Off" before they finish.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/SettingsStore.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/DesktopNotifier.h"
#include "ui/main/Form1.h"
#include "ui/main/TrayIcon.h"
#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "watch/WatchPane.h"
#include "watch/ReplyChecker.h"
#include "watch/ScheduledReplyChecks.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString notificationsPath = u"/org/freedesktop/Notifications"_s;
// Serves twice: as the interface name and as the service name the server claims on the bus.
const QString notificationsInterface = u"org.freedesktop.Notifications"_s;

} // namespace

// A notification server of the test's own, on its own connection to the
// private session bus: it records what it is asked to show and clicks a
// notification when told to.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // What one Notify call asked for, together with the id that was returned for it; a later click
    // has to carry the same id.
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        uint id = 0;
    };

    bool start()
    {
        // The object is registered before the service name, so whoever finds the name on the bus
        // finds the object behind it too. The chain stops at the first failure, for instance when
        // the name already has another owner.
        return m_bus.isConnected() && m_bus.registerObject(notificationsPath, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(notificationsInterface);
    }

    // Sends the signal whether or not the id was ever handed out, which lets a test play a click
    // on some other program's notification.
    void click(uint id, const QString &action = u"default"_s)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(notificationsPath, notificationsInterface, u"ActionInvoked"_s);
        signal << id << action;
        m_bus.send(signal);
    }

    // Returns once the program has received every signal sent so far: a call
    // from the program's connection is answered after them, in order.
    void syncWithProgram()
    {
        // The call goes out on the program's shared connection and is answered by this object in
        // the same thread. BlockWithGui keeps the event loop running during the wait; with a plain
        // block the thread would wait for a reply that it has to give itself, until the 10 seconds
        // are over.
        const QDBusMessage call = QDBusMessage::createMethodCall(notificationsInterface, notificationsPath,
                                                                 notificationsInterface, u"GetCapabilities"_s);
        QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 10000);
    }

    QList<Shown> shown;

public Q_SLOTS:
    // QtDBus picks the slot for an incoming call by its name and parameter types, so the
    // parameters that go unused must stay in the signature.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(hints);
        Q_UNUSED(expireTimeout);
        // Ids are counted from 100 by the length of the list: the first is 100, the second 101.
        // Clearing the list starts again at 100, so ids are distinct only between two clears.
        shown.append({appName, summary, body, actions, uint(100 + shown.size())});
        return shown.constLast().id;
    }
    QStringList GetCapabilities() { return {u"actions"_s, u"body"_s}; }
    void CloseNotification(uint id) { Q_UNUSED(id); }
    // QtDBus sends the non-const reference parameters back as further values of the reply, after
    // the returned string.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = u"test"_s;
        version = u"1"_s;
        specVersion = u"1.2"_s;
        return u"test server"_s;
    }

private:
    // The name of its own makes this a second connection instead of the one sessionBus() shares
    // with the program.
    QDBusConnection m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"notification-server"_s);
};

// The main window's side of scheduled checks: the menu choice, the
// notification after a scheduled run found new replies, and what a click on
// it brings up.
class TestNewRepliesNotification : public QObject
{
    Q_OBJECT

    NotificationServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        // The server can only claim the notification name on a bus where no desktop's server holds
        // it, so the run stops here unless the variable of the private bus is set.
        QVERIFY2(qEnvironmentVariableIsSet("QUORVANT_TEST_BUS"), "run through run_on_private_bus.sh");
        QVERIFY(m_server.start());
        writeSetting(u"Settings"_s, u"showHelp"_s, u"0"_s);
        setMessageBoxHandler([](const MessageBoxRequest &) {});
    }

    void menuChoiceIsKeptAcrossStarts()
    {
        {
            // This block ends the first program before the second one starts, so the second can
            // know the choice only from the settings.
            auto window = startProgram();
            QCOMPARE(child<QMenu>(*window, "scheduleMenu")->actions().size(), ScheduledReplyChecks::choices().size());
            QCOMPARE(child<QMenu>(*window, "scheduleMenu")->actions().constFirst()->text(), u"Off"_s);
            QVERIFY(child<QMenu>(*window, "scheduleMenu")->actions().constFirst()->isChecked());
            QVERIFY(!only<ScheduledReplyChecks>(*window)->isActive());
            // The entry is fetched by position, and the caption checked next makes a reordered
            // menu fail here and not further on.
            QAction *every15 = child<QMenu>(*window, "scheduleMenu")->actions().at(3);
            QCOMPARE(every15->text(), u"Check for new replies every 15 minutes"_s);
            every15->trigger();
            QVERIFY(only<ScheduledReplyChecks>(*window)->isActive());
        }
        QCOMPARE(readSetting(u"Settings"_s, u"replyCheckMinutes"_s, QString()), u"15"_s);
        auto window = startProgram();
        QVERIFY(child<QMenu>(*window, "scheduleMenu")->actions().at(3)->isChecked());
        QCOMPARE(only<ScheduledReplyChecks>(*window)->minutes(), 15);
        // Back to "Off", since the choice is stored and the programs of the later slots would
        // start with a running schedule.
        child<QMenu>(*window, "scheduleMenu")->actions().constFirst()->trigger();
        QVERIFY(!only<ScheduledReplyChecks>(*window)->isActive());
    }

    void notificationTextCountsThreads_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "1 watched thread has new replies.";
        QTest::newRow("several") << 3 << "3 watched threads have new replies.";
    }
    void notificationTextCountsThreads()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(Form1::newRepliesNotificationText(count), text);
    }

    // Where the desktop has no tray, nothing changes: no icon, no menu, and
    // closing the window ends the program even with the setting on.
    void withoutATrayClosingEndsTheProgram()
    {
        setTrayAvailabilityCheck([] { return false; });
        // With the setting on, the missing tray is the only thing left that can make the close end
        // the program.
        writeSetting(u"Settings"_s, u"keepCheckingInBackground"_s, u"1"_s);
        int ends = 0;
        StartedProgram window(&ends);
        QVERIFY(!only<TrayIcon>(*window)->isAvailable());
        QVERIFY(!only<TrayIcon>(*window)->menu());
        QVERIFY(!only<TrayIcon>(*window)->keepsRunningWhenClosed());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QSignalSpy closed(window.get(), &Form1::closed);
        QVERIFY(window->close());
        // A window that went into the tray would leave both counts at 0, as the next slot shows;
        // here each must be exactly 1.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(ends, 1);
        setTrayAvailabilityCheck({});
    }

    // With a tray: its menu checks, counts the threads New Replies keeps,
    // and when asked lets the window close into the tray with the schedule
    // still running; the choice is kept, off at first.
    void trayKeepsTheScheduleRunning()
    {
        setTrayAvailabilityCheck([] { return true; });
        writeSetting(u"Settings"_s, u"keepCheckingInBackground"_s, QString());
        // Reports success only if the file opened and all bytes were written, so that each call
        // can stand in a QVERIFY.
        const auto writeFile = [](const char *name, const QByteArray &bytes) {
            QFile file(dataFilePath(QString::fromLatin1(name)));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        // Two threads, a and b, with one entry each in all three files and an empty line after
        // each entry. The files have to be there before the program starts, and the two entries
        // among the new replies give the count of 2 expected below.
        QVERIFY(writeFile(DataFiles::posts, "http://127.0.0.1:1/a\r\n\r\nhttp://127.0.0.1:1/b\r\n\r\n"));
        QVERIFY(writeFile(DataFiles::sizes, "10\r\n\r\n10\r\n\r\n"));
        QVERIFY(writeFile(DataFiles::newReplies, "http://127.0.0.1:1/a\r\n\r\nhttp://127.0.0.1:1/b\r\n\r\n"));
        {
            int ends = 0;
            StartedProgram window(&ends);
            TrayIcon *tray = only<TrayIcon>(*window);
            QVERIFY(tray->isAvailable());
            QCOMPARE(tray->countItem->text(), u"2 threads with new replies"_s);
            QVERIFY(!tray->keepCheckingItem->isChecked());
            QVERIFY(!tray->keepsRunningWhenClosed());

            child<QMenu>(*window, "scheduleMenu")->actions().at(3)->trigger();
            tray->keepCheckingItem->trigger();
            QCOMPARE(readSetting(u"Settings"_s, u"keepCheckingInBackground"_s, QString()), u"1"_s);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            QSignalSpy closed(window.get(), &Form1::closed);
            window->close();
            // Closing now only hides the window: no closed signal, no end of the process, and the
            // schedule goes on.
            QVERIFY(!window->isVisible());
            QCOMPARE(closed.count(), 0);
            QCOMPARE(ends, 0);
            QVERIFY(only<ScheduledReplyChecks>(*window)->isActive());

            // Check now: a run that finds nothing (the server is not there)
            // empties the list, and the menu says so.
            QSignalSpy runs(child<WatchPane>(*window, "Frame3")->replyChecker(), &ReplyChecker::runningChanged);
            tray->checkNowItem->trigger();
            // The run must have been announced by the time trigger() returns. Without this check
            // the wait below would also pass if no run had ever started, because isRunning() would
            // be false from the beginning.
            QVERIFY(runs.count() >= 1);
            QTRY_VERIFY_WITH_TIMEOUT(!child<WatchPane>(*window, "Frame3")->replyChecker()->isRunning(), 20000);
            QCOMPARE(tray->countItem->text(), u"No threads with new replies"_s);

            tray->showItem->trigger();
            QVERIFY(window->isVisible());
            // Exit ends the program although the setting to keep running is still on.
            tray->exitItem->trigger();
            QCOMPARE(ends, 1);
        }
        // Remembered; unticked, closing ends the program again.
        int ends = 0;
        StartedProgram window(&ends);
        QVERIFY(only<TrayIcon>(*window)->keepCheckingItem->isChecked());
        // The entry is a toggle: it starts ticked from the stored "1", so one trigger unticks it
        // and stores "0".
        only<TrayIcon>(*window)->keepCheckingItem->trigger();
        QCOMPARE(readSetting(u"Settings"_s, u"keepCheckingInBackground"_s, QString()), u"0"_s);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->close();
        QCOMPARE(ends, 1);
        // The 15 minutes chosen in the first half are still stored; "Off" keeps them from the next
        // slot's program.
        child<QMenu>(*window, "scheduleMenu")->actions().constFirst()->trigger();
        setTrayAvailabilityCheck({});
    }

    void clickOnTheNotificationShowsTheNewReplies()
    {
        auto window = startProgram();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Both tab bars start at 0, so index 1 on each of them later can only come from the click.
        child<QTabBar>(*window, "TabStrip2")->setCurrentIndex(0);
        child<QTabBar>(*window, "TabStrip1")->setCurrentIndex(0);
        // The server is shared by all slots; after this the first entry is the notification caused
        // here.
        m_server.shown.clear();

        // The signal is emitted in place of a real run, and its argument 2 has to turn up in the
        // notification's text.
        Q_EMIT only<ScheduledReplyChecks>(*window)->newRepliesFound(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.shown.size(), 1, 10000);
        const NotificationServer::Shown shown = m_server.shown.constFirst();
        QCOMPARE(shown.appName, u"Quorvant"_s);
        QCOMPARE(shown.body, u"2 watched threads have new replies."_s);
        QVERIFY(shown.actions.contains(u"default"_s));

        // Minimised, so that the click also has to bring the window back.
        window->showMinimized();
        QSignalSpy activated(only<DesktopNotifier>(*window), &DesktopNotifier::activated);
        // Another program's notification, or another action, is not ours.
        m_server.click(shown.id + 50);
        m_server.click(shown.id, u"dismiss"_s);
        // A count of 0 proves something only once both signals have reached the program: the round
        // trip makes sure they have arrived, and processEvents() delivers what is still queued.
        m_server.syncWithProgram();
        QCoreApplication::processEvents();
        QCOMPARE(activated.count(), 0);
        QCOMPARE(child<QTabBar>(*window, "TabStrip1")->currentIndex(), 0);

        // The right id with the "default" action: the one combination of the three clicks that has
        // to count.
        m_server.click(shown.id);
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 10000);
        QCOMPARE(child<QTabBar>(*window, "TabStrip2")->currentIndex(), 1);
        QCOMPARE(child<QTabBar>(*window, "TabStrip1")->currentIndex(), 1);
        // isVisibleTo() looks at the list within its window, so this tells whether the right page
        // is in front, apart from the state of the window itself.
        QVERIFY(child<QListWidget>(*window, "lstNew")->isVisibleTo(window.get()));
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
    }
};

// Both Q_OBJECT classes are defined in this .cpp, so their moc output has to be included after
// them.
QUORVANT_TEST_WIDGETS_MAIN(TestNewRepliesNotification)
#include "test_new_replies_notification.moc"
