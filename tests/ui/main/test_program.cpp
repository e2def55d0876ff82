/*
 * Checks when the program ends its process and that its shutdown work is done by then. In place of
 * really ending the process, the function handed to Program counts, so the test lives on and can
 * look at what is left. Around that counter the slots try closing and exiting with and without the
 * browser window, watch the start-up behind the splash, and record the order in which the windows
 * are destroyed.
 */
#include <QApplication>

#include "NamedChild.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "messages/Form3.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/Form1.h"
#include "ui/skin/Skin.h"
#include "ui/templates/frmCustom.h"
#include "ui/windows/Form8.h"
#include "ui/windows/HelpFile.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QPointer>
#include <QToolButton>

// When the process ends, and what the shutdown does before it.
class TestProgram : public QObject
{
    Q_OBJECT

    int m_processEnds = 0;
    // Read inside the process ender itself, because only the state at that moment shows that the
    // engine was stopped before the end and not after it.
    bool m_skinRunningAtEnd = false;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageBoxHandler([](const MessageBoxRequest &) {});
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, QStringLiteral("0"));
    }

    // Qt Test calls this before each slot and each data row, so every row of endOfTheProcess
    // counts from 0.
    void init() { m_processEnds = 0; }

    void endOfTheProcess_data()
    {
        QTest::addColumn<bool>("exit");         // File › Exit, otherwise the window is closed
        QTest::addColumn<bool>("browserOpen");  // the stand-alone browser is open meanwhile
        // The count right after closing or exiting; 0 means that the end is still waiting for the
        // browser.
        QTest::addColumn<int>("endsAtOnce");
        QTest::newRow("close") << false << false << 1;
        QTest::newRow("exit") << true << false << 1;
        // The program goes on with the browser alone, until it closes.
        QTest::newRow("close with the browser open") << false << true << 0;
        // Exit ends the program, the browser with it.
        QTest::newRow("exit with the browser open") << true << true << 1;
    }

    void endOfTheProcess()
    {
        QFETCH(bool, exit);
        QFETCH(bool, browserOpen);
        QFETCH(int, endsAtOnce);

        StartedProgram program = startProgram();
        Program &owner = program.program();
        owner.setProcessEnder([this] {
            ++m_processEnds;
            m_skinRunningAtEnd = skinEngineRunning();
        });
        // The engine has to be running first, or finding it stopped at the end would prove
        // nothing.
        startSkinEngine();
        program->setMessageBody(QStringLiteral("kept at shutdown"));
        if (browserOpen)
            owner.showWebsiteWindow();
        // The QPointer turns null when the browser window is destroyed, which is what the wait
        // further down looks for.
        QPointer<frmWebsite> website = owner.websiteWindow();

        if (exit)
            child<QAction>(*program, "fileMenuItem3")->trigger();
        else
            QVERIFY(program->close());
        QCOMPARE(m_processEnds, endsAtOnce);
        // Both ways run the same shutdown.
        QCOMPARE(readSetting(QStringLiteral("data"), QStringLiteral("lastMessage"), QString()),
                 QStringLiteral("kept at shutdown"));
        if (endsAtOnce == 1) {
            QVERIFY(!m_skinRunningAtEnd); // stopped before the end
            return;
        }
        // Only the row that closes with the browser open gets here: the window is gone, but the
        // engine has to serve the browser until that closes too.
        QVERIFY(skinEngineRunning());
        QVERIFY(owner.websiteWindowVisible());
        website->close();
        // The window may be destroyed only after close() has returned, from the event loop, hence
        // the wait.
        QTRY_VERIFY(!website);
        QCOMPARE(m_processEnds, 1);
        QVERIFY(!m_skinRunningAtEnd);
    }

    // While the main window is open the browser's close is just that.
    void browserClosedFirst()
    {
        StartedProgram program = startProgram(&m_processEnds);
        program.program().showWebsiteWindow();
        QPointer<frmWebsite> website = program.program().websiteWindow();
        QVERIFY(website->close());
        QTRY_VERIFY(!website);
        QCOMPARE(m_processEnds, 0);
        QVERIFY(program->close());
        QCOMPARE(m_processEnds, 1);
    }

    // All of the start-up that shows nothing in the main window runs while
    // the splash waits: the window is built, its data read (the caption, the
    // composer's kept subject) and the help viewer opened, so that the
    // hand-over only shows the window.
    void startUpRunsWhileTheSplashWaits()
    {
        if (helpFilePath().isEmpty())
            QSKIP("no help file to open at start-up");
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, QStringLiteral("1"));
        writeSetting(SettingsKeys::dataSection, SettingsKeys::lastSubject, QStringLiteral("kept subject"));
        // Runs on every way out, a failed QVERIFY included, since the other slots count on the "0"
        // from initTestCase().
        const auto restore = qScopeGuard([] {
            writeSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, QStringLiteral("0"));
        });
        // Program is used directly here, so that the test can hook onto the splash's timer before
        // the main window is shown.
        Program program;
        program.setProcessEnder([this] { ++m_processEnds; });
        program.start();
        frmSplash *splash = program.splashWindow();
        QVERIFY(splash);
        // Holds the first tick at which everything was ready, and 0 until then. If that is tick 12
        // it stays 12, because later ticks return early.
        int readyAtTick = 0;
        int ticks = 0;
        connect(splash->Timer2, &QTimer::timeout, this, [&] {
            ++ticks;
            Form1 *window = program.mainWindow();
            // Ticks count only while the splash is up and the main window is built but still
            // hidden; readiness after the hand-over is not what is being tested.
            if (readyAtTick || !window || window->isVisible() || !splash->isVisible())
                return;
            if (window->windowTitle() == QLatin1String("Quorvant by Velliant")
                && child<QLineEdit>(*window, "txtSubject")->text() == QLatin1String("kept subject")
                && program.helpWindow() && program.helpWindow()->isVisible())
                readyAtTick = ticks;
        });
        QTRY_VERIFY_WITH_TIMEOUT(program.mainWindow() && program.mainWindow()->isVisible(), 20000);
        // A 0 would mean that the work was not finished at any tick behind the splash; on failure
        // the tick is printed.
        QVERIFY2(readyAtTick > 0 && readyAtTick < 75, qPrintable(QString::number(readyAtTick)));
        QVERIFY(!splash->isVisible());
        QVERIFY(program.helpWindow()->isVisible());
        QVERIFY(program.mainWindow()->close());
        QCOMPARE(m_processEnds, 1);
    }

    void windowsUnloadInOrder()
    {
        StartedProgram program = startProgram(&m_processEnds);
        Program &owner = program.program();
        owner.startSplash([] {});
        child<QToolButton>(*program, "cmdOptions")->click();
        // The editor may come up only through the event loop, so it is awaited before the next
        // window is opened; the saved messages are treated the same way below.
        QTRY_VERIFY(program->findChild<frmCustom *>());
        QVERIFY(owner.showHelpWindow());
        child<QToolButton>(*program, "cmdLoad")->click();
        QTRY_VERIFY(program->findChild<Form3 *>());

        QStringList unloaded;
        const auto note = [&unloaded](QObject *window, const QString &name) {
            // destroyed is emitted from QObject's destructor, when the window's own class is
            // already gone, so the name to record is captured beforehand.
            connect(window, &QObject::destroyed, window, [&unloaded, name] { unloaded << name; });
        };
        note(owner.splashWindow(), QStringLiteral("splash"));
        note(program->findChild<frmCustom *>(), QStringLiteral("template editor"));
        note(owner.helpWindow(), QStringLiteral("help viewer"));
        note(program->findChild<Form3 *>(), QStringLiteral("saved messages"));

        QVERIFY(program->close());
        // Compared without waiting: all four windows must be gone, in this order, when close()
        // returns.
        QCOMPARE(unloaded, (QStringList{QStringLiteral("splash"), QStringLiteral("template editor"),
                                        QStringLiteral("help viewer"), QStringLiteral("saved messages")}));
        QCOMPARE(m_processEnds, 1);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestProgram)
#include "test_program.moc"
