#include <QApplication>

#include "TestMain.h"
#include "app/DataFolder.h"
#include "app/ProductIdentity.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "kit/widgets/MessageBox.h"
#include "ui/main/Form1.h"
#include "ui/main/Program.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/windows/Form8.h"
#include "ui/windows/HelpFile.h"
#include "ui/windows/RtfReader.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QCheckBox>
#include <QDialog>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Stands for a settings store that never held the key.
void removeShowHelp()
{
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    file.remove(SettingsKeys::settingsSection + QLatin1Char('/') + SettingsKeys::showHelp);
    file.sync();
}

QString storedShowHelp()
{
    return readSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, QStringLiteral("<missing>"));
}

} // namespace

class TestSecondaryWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void splashHandsOverOnThe75thTick();
    void startSplashKeepsSplashLoaded();
    void mainWindowBuiltWhileTheSplashWaits();

    void helpAtStartup_data();
    void helpAtStartup();
    void helpCheckBoxWritesSetting();
    void helpNeverShowsWithoutFile();
    void helpReadsFileAfreshAndShowsDamagedFile();
    void helpFileLookupOrder();
    void helpFileBesideExecutable();

    void aboutBoxShowsIdentity();
    void helpOnTopOnlyWhenTickedAndBroughtBack();
    void dialogsOpenAboveAHelpWindowKeptOnTop_data();
    void dialogsOpenAboveAHelpWindowKeptOnTop();
    void windowsCloseByKeyboard_data();
    void windowsCloseByKeyboard();

private:
    std::unique_ptr<Program> m_program;
};

void TestSecondaryWindows::init()
{
    // Only the data folder and what a test names: never the copy the build
    // put beside the test program.
    setHelpFallbackFoldersForTesting(QStringList());
    QFile::remove(dataFilePath(QStringLiteral("Help.rtf")));
    writeFile(dataFilePath(QStringLiteral("Help.rtf")), "{\\rtf1\\ansi {\\b Quorvant} help\\par}");
    removeShowHelp();
    QVERIFY(writeSetting(SettingsKeys::settingsSection, SettingsKeys::helpOnTop, QStringLiteral("0")));
    m_program = std::make_unique<Program>();
}

void TestSecondaryWindows::cleanup()
{
    m_program.reset();
    setHelpFallbackFoldersForTesting(std::nullopt);
}

void TestSecondaryWindows::splashHandsOverOnThe75thTick()
{
    int ticksBefore = -1; // ticks completed before the one that hands over
    int handOvers = 0;
    qint16 intTempAtHandOver = -1;
    bool timerStoppedFirst = false;
    bool splashShownDuringHandOver = false;
    qint64 upFor = -1;
    int ticks = 0;

    QElapsedTimer clock;
    // A plain event loop, as the program runs it: QTRY_* would sleep between
    // its rounds and stretch the timer.
    QEventLoop handedOver;
    QTimer::singleShot(10000, &handedOver, &QEventLoop::quit);
    frmSplash *splash = nullptr;
    splash = new frmSplash([&] {
        ++handOvers;
        ticksBefore = ticks;
        intTempAtHandOver = splash->intTemp;
        timerStoppedFirst = !splash->Timer2->isActive();
        splashShownDuringHandOver = splash->isVisible();
        upFor = clock.elapsed();
        handedOver.quit();
    });
    std::unique_ptr<frmSplash> owner(splash);
    // Counts after the splash's own handler, so intTemp is 2 per tick seen.
    bool steady = true;
    connect(splash->Timer2, &QTimer::timeout, this, [&] {
        ++ticks;
        if (splash->intTemp != 2 * ticks)
            steady = false;
    });
    QVERIFY(!splash->Timer2->isActive());

    clock.start();
    splash->load();
    // The timer starts at 2 ms; read before the window is shown, as showing
    // it may run a late tick, which then follows at once (interval 0).
    QCOMPARE(splash->Timer2->interval(), 2);
    splash->show();

    // Load: identity read, skin engine on, timer running.
    QVERIFY(processState().skinEnabled);
    QVERIFY(skinEngineRunning());
    QVERIFY(splash->Timer2->isActive());
    QCOMPARE(splash->Timer2->timerType(), Qt::PreciseTimer);
    QVERIFY(splash->isVisible());
    QVERIFY(!splash->Image1->pixmap().isNull());
    QCOMPARE(splash->Image1->palette().color(QPalette::Window), skinColours().pictureBackground);
    QVERIFY(!splash->Label3->text().isEmpty());
    QCOMPARE(handOvers, 0);

    handedOver.exec();
    QCOMPARE(handOvers, 1);
    QCOMPARE(ticksBefore + 1, 75);
    QCOMPARE(intTempAtHandOver, qint16(150));
    QVERIFY(timerStoppedFirst);
    QVERIFY(splashShownDuringHandOver);
    QVERIFY(steady);
    // 75 ticks of 2 ms cannot pass in less than 150 ms.
    QVERIFY2(upFor >= 148, qPrintable(QString::number(upFor)));
    qInfo("splash up for %lld ms before the hand-over", upFor);

    // After it: hidden but still there, and no tick ever again.
    QCOMPARE(ticks, 75);
    QVERIFY(!splash->Timer2->isActive());
    QVERIFY(!splash->isVisible());
    QCOMPARE(handOvers, 1);
    stopSkinEngine();
}

void TestSecondaryWindows::startSplashKeepsSplashLoaded()
{
    int handOvers = 0;
    m_program->startSplash([&] { ++handOvers; });
    QVERIFY(m_program->splashWindow());
    QVERIFY(m_program->splashWindow()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(handOvers, 1, 10000);
    QVERIFY(m_program->splashWindow());
    QVERIFY(!m_program->splashWindow()->isVisible());
    QCOMPARE(m_program->splashWindow()->intTemp, qint16(150));

    m_program->unloadSplashWindow();
    QVERIFY(!m_program->splashWindow());
    stopSkinEngine();
}

// The main window's controls are built during the wait, once the splash is
// on the screen; the ticks held up meanwhile follow without waiting, and the
// hand-over is still the 75th tick, each tick adding 2.
void TestSecondaryWindows::mainWindowBuiltWhileTheSplashWaits()
{
    QStringList steps;
    bool splashExposedWhileBuilding = false;
    int ticks = 0;
    bool steady = true;
    int intervalAfterBuilding = -1;
    QEventLoop handedOver;
    QTimer::singleShot(20000, &handedOver, &QEventLoop::quit);
    frmSplash *splash = nullptr;
    splash = new frmSplash(
        [&] {
            steps << QStringLiteral("load at tick %1").arg(ticks + 1);
            handedOver.quit();
        },
        [&] {
            steps << QStringLiteral("build at tick %1").arg(ticks + 1);
            splashExposedWhileBuilding = splash->windowHandle() && splash->windowHandle()->isExposed();
            // Building the browser takes longer than the whole wait.
            QThread::msleep(200);
        });
    std::unique_ptr<frmSplash> owner(splash);
    connect(splash->Timer2, &QTimer::timeout, this, [&] {
        ++ticks;
        if (splash->intTemp != 2 * ticks)
            steady = false;
        if (intervalAfterBuilding < 0 && steps.size() == 1)
            intervalAfterBuilding = splash->Timer2->interval();
    });
    splash->load();
    splash->show();
    handedOver.exec();

    QCOMPARE(steps.size(), 2);
    QVERIFY(steps.at(0).startsWith(QLatin1String("build at tick ")));
    QCOMPARE(steps.at(1), QStringLiteral("load at tick 75"));
    QVERIFY(splashExposedWhileBuilding);
    QVERIFY(steady);
    QCOMPARE(ticks, 75);
    // 200 ms of building make every later tick overdue.
    QCOMPARE(intervalAfterBuilding, 0);
    QVERIFY(!splash->isVisible());
    QCOMPARE(splash->Timer2->interval(), 2);
    stopSkinEngine();
}

void TestSecondaryWindows::helpAtStartup_data()
{
    QTest::addColumn<QString>("stored"); // null: the key is missing
    QTest::addColumn<bool>("opensAtStartup");
    QTest::addColumn<bool>("ticked");           // once the viewer is open
    QTest::addColumn<QString>("storedWhenOpen"); // after the viewer's load

    QTest::newRow("missing") << QString() << true << true << "1";
    QTest::newRow("1") << "1" << true << true << "1";
    QTest::newRow("0") << "0" << false << false << "0";
    // Only exactly "1" opens at start-up; the viewer reads the whole number.
    QTest::newRow("space 1") << " 1" << false << true << "1";
    QTest::newRow("01") << "01" << false << true << "1";
    QTest::newRow("2") << "2" << false << false << "0";
    // No whole number at all: the box stays clear and the value is kept.
    QTest::newRow("junk") << "yes" << false << false << "yes";
    QTest::newRow("empty") << "" << false << false << "";
}

void TestSecondaryWindows::helpAtStartup()
{
    QFETCH(QString, stored);
    QFETCH(bool, opensAtStartup);
    QFETCH(bool, ticked);
    QFETCH(QString, storedWhenOpen);

    if (!stored.isNull())
        QVERIFY(writeSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, stored));
    QCOMPARE(storedShowHelp(), stored.isNull() ? QStringLiteral("<missing>") : stored);

    QCOMPARE(m_program->openHelpAtStartupIfWanted(), opensAtStartup);
    QCOMPARE(m_program->helpWindow() != nullptr, opensAtStartup);
    if (!opensAtStartup) {
        QCOMPARE(storedShowHelp(), stored);
        // "View &Help" still opens it.
        QVERIFY(m_program->showHelpWindow());
    }
    Form8 *help = m_program->helpWindow();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // Not above the other windows unless the user asks.
    QVERIFY(!help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!help->chkOnTop->isChecked());
    QCOMPARE(help->windowTitle(), QStringLiteral("Readme/Help"));
    QCOMPARE(help->Check1->text(), QStringLiteral("Show at Startup"));
    QCOMPARE(help->Check1->isChecked(), ticked);
    QCOMPARE(storedShowHelp(), storedWhenOpen);
    QVERIFY(help->rtf1->toPlainText().contains(QLatin1String("Quorvant help")));
    QVERIFY(help->rtf1->isReadOnly());
}

void TestSecondaryWindows::helpCheckBoxWritesSetting()
{
    QVERIFY(m_program->showHelpWindow());
    Form8 *help = m_program->helpWindow();
    QVERIFY(help->Check1->isChecked());
    QCOMPARE(storedShowHelp(), QStringLiteral("1"));

    help->Check1->click();
    QVERIFY(!help->Check1->isChecked());
    QCOMPARE(storedShowHelp(), QStringLiteral("0"));
    // Unticked: the next start opens no viewer.
    help->close();
    QTRY_VERIFY(!m_program->helpWindow());
    QVERIFY(!m_program->openHelpAtStartupIfWanted());
    QVERIFY(!m_program->helpWindow());

    QVERIFY(m_program->showHelpWindow());
    m_program->helpWindow()->Check1->click();
    QCOMPARE(storedShowHelp(), QStringLiteral("1"));
}

void TestSecondaryWindows::helpNeverShowsWithoutFile()
{
    QVERIFY(QFile::remove(dataFilePath(QStringLiteral("Help.rtf"))));
    writeSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, QStringLiteral("1"));

    QVERIFY(!m_program->openHelpAtStartupIfWanted());
    QVERIFY(!m_program->helpWindow());
    QVERIFY(!m_program->showHelpWindow());
    QVERIFY(!m_program->helpWindow());
    // Not even a caller's own show brings up a viewer that found no file.
    Form8 form;
    QVERIFY(!form.load());
    form.show();
    QVERIFY(!form.isVisible());
    QCOMPARE(storedShowHelp(), QStringLiteral("1"));
}

void TestSecondaryWindows::helpReadsFileAfreshAndShowsDamagedFile()
{
    QVERIFY(m_program->showHelpWindow());
    QVERIFY(m_program->helpWindow()->rtf1->toPlainText().contains(QLatin1String("Quorvant help")));
    m_program->helpWindow()->close();
    QTRY_VERIFY(!m_program->helpWindow());

    // Cut short in the middle of a group: what was read is shown.
    writeFile(dataFilePath(QStringLiteral("Help.rtf")), "{\\rtf1 partial {\\b text\\'e9");
    QVERIFY(m_program->showHelpWindow());
    QCOMPARE(m_program->helpWindow()->rtf1->toPlainText(), QString::fromUtf8("partial text\u00e9"));

    // Showing it while open keeps the same viewer.
    Form8 *open = m_program->helpWindow();
    QVERIFY(m_program->showHelpWindow());
    QCOMPARE(m_program->helpWindow(), open);
}

void TestSecondaryWindows::helpFileLookupOrder()
{
    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    writeFile(installed.filePath(QStringLiteral("Help.rtf")), "{\\rtf1 installed copy}");
    setHelpFallbackFoldersForTesting(QStringList{installed.filePath(QStringLiteral("missing")), installed.path()});

    // The data folder's copy wins.
    QCOMPARE(helpFilePath(), dataFilePath(QStringLiteral("Help.rtf")));
    QVERIFY(QFile::remove(dataFilePath(QStringLiteral("Help.rtf"))));
    QCOMPARE(helpFilePath(), installed.filePath(QStringLiteral("Help.rtf")));
    QVERIFY(m_program->showHelpWindow());
    QCOMPARE(m_program->helpWindow()->rtf1->toPlainText(), QStringLiteral("installed copy"));
    m_program->helpWindow()->close();
    QTRY_VERIFY(!m_program->helpWindow());

    // A differently cased name in the data folder still counts.
    writeFile(dataFilePath(QStringLiteral("help.RTF")), "{\\rtf1 user copy}");
    QVERIFY(m_program->showHelpWindow());
    QCOMPARE(m_program->helpWindow()->rtf1->toPlainText(), QStringLiteral("user copy"));
    QFile::remove(QDir(dataFolderPath()).filePath(QStringLiteral("help.RTF")));
}

void TestSecondaryWindows::helpFileBesideExecutable()
{
    // The build copies the user guide beside the programs.
    setHelpFallbackFoldersForTesting(std::nullopt);
    QVERIFY(QFile::remove(dataFilePath(QStringLiteral("Help.rtf"))));
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Help.rtf"));
    QVERIFY2(QFile::exists(beside), qPrintable(beside));
    QCOMPARE(helpFilePath(), beside);

    // The guide we ship reads without damage and covers the program.
    QFile guide(beside);
    QVERIFY(guide.open(QIODevice::ReadOnly));
    QTextDocument document;
    QVERIFY(RtfReader::read(guide.readAll(), &document));
    const QString text = document.toPlainText();
    for (const char *heading : {"Writing a message", "Formats and templates", "Preview and copy", "Posting with Auto-Insert",
                                "The paste buttons", "Your forums and logins", "How your passwords are protected",
                                "Watching threads and checking for replies", "Where your data and settings live"})
        QVERIFY2(text.contains(QLatin1String(heading)), heading);

    QVERIFY(m_program->showHelpWindow());
    QVERIFY(m_program->helpWindow()->rtf1->toPlainText().contains(QLatin1String("Quorvant")));
}

void TestSecondaryWindows::aboutBoxShowsIdentity()
{
    const ProductIdentity &identity = loadProductIdentity();
    m_program->showAboutBox();
    frmAbout *about = m_program->aboutBox();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Quorvant"));
    QCOMPARE(about->Label1->text(), QStringLiteral("Quorvant"));
    QCOMPARE(about->lblCompany->text(), QStringLiteral("Velliant"));
    QCOMPARE(about->lblVersion->text(), QStringLiteral("2.02"));
    QCOMPARE(about->lblWebsite->text(), identity.webAddress);
    QVERIFY(!about->lblWebsite->text().isEmpty());
    QVERIFY(!about->Picture1->pixmap().isNull());
    QCOMPARE(about->Picture1->palette().color(QPalette::Window), skinColours().pictureBackground);

    // The three plain captions each got a twin; the value labels are skinned
    // already and got none.
    QStringList twinned;
    for (SkinnedLabel *twin : about->findChildren<SkinnedLabel *>()) {
        if (QLabel *covered = twin->coveredLabel()) {
            twinned << twin->text();
            QCOMPARE(twin->geometry(), covered->geometry());
            QVERIFY(twin->isVisible());
        }
    }
    twinned.sort();
    QCOMPARE(twinned, QStringList({QStringLiteral("Owned By:"), QStringLiteral("Version:"), QStringLiteral("Website:")}));

    // Shown again while open: the same box. Closed: discarded.
    m_program->showAboutBox();
    QCOMPARE(m_program->aboutBox(), about);
    about->close();
    QTRY_VERIFY(!m_program->aboutBox());
}

void TestSecondaryWindows::helpOnTopOnlyWhenTickedAndBroughtBack()
{
    QVERIFY(m_program->showHelpWindow());
    QPointer<Form8> help = m_program->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(!help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    help->chkOnTop->click();
    QVERIFY(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(help->isVisible());
    QCOMPARE(readSetting(SettingsKeys::settingsSection, SettingsKeys::helpOnTop, QString()), QStringLiteral("1"));

    // Remembered for the next opening.
    help->close();
    QTRY_VERIFY(help.isNull());
    QVERIFY(m_program->showHelpWindow());
    help = m_program->helpWindow();
    QVERIFY(help->chkOnTop->isChecked());
    QVERIFY(help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    help->chkOnTop->click();
    QVERIFY(!help->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // "View Help" brings a minimised help window back.
    help->showMinimized();
    QTRY_VERIFY(help->isMinimized());
    QVERIFY(m_program->showHelpWindow());
    QCOMPARE(m_program->helpWindow(), help.data());
    QTRY_VERIFY(!help->isMinimized());
    QVERIFY(help->isVisible());
}

void TestSecondaryWindows::dialogsOpenAboveAHelpWindowKeptOnTop_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("about box") << QStringLiteral("about");
    QTest::newRow("load dialog") << QStringLiteral("Form3");
    QTest::newRow("template editor") << QStringLiteral("frmCustom");
    QTest::newRow("message box") << QStringLiteral("box");
}

// With "Keep on Top" ticked every dialog is kept on top too, so that it
// opens above the help window (the later of two windows on top is the upper
// one); without it, dialogs are ordinary windows again.
void TestSecondaryWindows::dialogsOpenAboveAHelpWindowKeptOnTop()
{
    QFETCH(QString, dialog);
    Form1 *main = m_program->loadMainWindow();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY(m_program->showHelpWindow());
    QPointer<Form8> help = m_program->helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    std::unique_ptr<QDialog> box;
    auto open = [&]() -> QWidget * {
        if (dialog == QLatin1String("about")) {
            m_program->showAboutBox();
            return m_program->aboutBox();
        }
        if (dialog == QLatin1String("box")) {
            box = createMessageBox(main, {QStringLiteral("Saved."), QString(), QMessageBox::Information, {}});
            box->show();
            return box.get();
        }
        const char *button = dialog == QLatin1String("Form3") ? "cmdLoad" : "cmdOptions";
        main->findChild<QToolButton *>(QLatin1String(button))->click();
        QWidget *opened = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->objectName() == dialog && window->isVisible())
                    opened = window;
            }
            return opened != nullptr;
        });
        return opened;
    };
    auto onTop = [](QWidget *window) {
        return window->windowHandle() && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };

    QPointer<QWidget> shown = open();
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(!onTop(shown));
    // Ticked while the dialog is open: it stays above the help window.
    help->chkOnTop->click();
    QVERIFY(onTop(help.data()));
    QVERIFY(onTop(shown));
    QVERIFY(shown->isVisible());

    // Opened again while the box is ticked: above from the start.
    shown->close();
    box.reset();
    // Each of them is discarded when closed.
    QTRY_VERIFY(shown.isNull());
    shown = open();
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QVERIFY(onTop(shown));
    // The main window is no dialog: the help window stays above it.
    QVERIFY(!onTop(main));

    // Unticked: the dialog is an ordinary window again, and so is the next.
    help->chkOnTop->click();
    QVERIFY(!onTop(shown));
    shown->close();
    box.reset();
    QTRY_VERIFY(shown.isNull());
    shown = open();
    QVERIFY(shown);
    QVERIFY(!onTop(shown));

    // Ticked again, then the help window closes: nothing stays on top for it.
    help->chkOnTop->click();
    QVERIFY(onTop(shown));
    help->close();
    QTRY_VERIFY(help.isNull());
    QVERIFY(!onTop(shown));
    box.reset();
}

void TestSecondaryWindows::windowsCloseByKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::newRow("about box: OK") << QStringLiteral("about") << QStringLiteral("OK");
    QTest::newRow("about box: Enter") << QStringLiteral("about") << QStringLiteral("Enter");
    QTest::newRow("about box: Esc") << QStringLiteral("about") << QStringLiteral("Esc");
    QTest::newRow("help: Esc in the text") << QStringLiteral("help") << QStringLiteral("Esc");
    QTest::newRow("stand-alone browser: Esc in the address box") << QStringLiteral("website")
                                                                 << QStringLiteral("Esc");
}

void TestSecondaryWindows::windowsCloseByKeyboard()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QPointer<QWidget> shown;
    QWidget *focus = nullptr;
    if (window == QLatin1String("about")) {
        m_program->showAboutBox();
        shown = m_program->aboutBox();
        QVERIFY(shown);
        focus = m_program->aboutBox()->cmdOK;
        // A visible way out, with room for its caption.
        QVERIFY(m_program->aboutBox()->cmdOK->isVisible());
        QVERIFY(shown->rect().contains(m_program->aboutBox()->cmdOK->geometry()));
    } else if (window == QLatin1String("help")) {
        QVERIFY(m_program->showHelpWindow());
        shown = m_program->helpWindow();
        QVERIFY(shown);
        focus = m_program->helpWindow()->rtf1;
    } else {
        m_program->showWebsiteWindow();
        shown = m_program->websiteWindow();
        QVERIFY(shown);
        focus = m_program->websiteWindow()->Text1;
    }
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    focus->setFocus();
    QTRY_VERIFY(focus->hasFocus());

    if (how == QLatin1String("OK"))
        QTest::mouseClick(m_program->aboutBox()->cmdOK, Qt::LeftButton);
    else
        QTest::keyClick(focus, how == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_Return);
    QTRY_VERIFY(shown.isNull());
}

QUORVANT_TEST_WIDGETS_MAIN(TestSecondaryWindows)
#include "test_secondary_windows.moc"
