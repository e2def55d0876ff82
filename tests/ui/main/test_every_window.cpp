#include <QApplication>

#include "CaptionFit.h"
#include "TestMain.h"

#include "app/ProductIdentity.h"
#include "messages/Form3.h"
#include "ui/main/Form1.h"
#include "ui/skin/Skin.h"
#include "ui/templates/frmCustom.h"
#include "ui/windows/Form8.h"
#include "ui/windows/SecondaryWindows.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QAccessible>
#include <QToolButton>

#include <memory>

// Every window of the program, opened as the user opens it, in the skin the
// program runs in: each says to a screen reader that it is a window, and
// each shows every caption in full at the size it first appears in.
class TestEveryWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<Form1> m_main;

    QWidget *openWindow(const QString &name)
    {
        if (name == QLatin1String("Form1"))
            return m_main.get();
        if (name == QLatin1String("frmSplash")) {
            if (!splashWindow())
                startSplash([] {});
            return splashWindow();
        }
        if (name == QLatin1String("Form8")) {
            showHelpWindow();
            return helpWindow();
        }
        if (name == QLatin1String("frmAbout")) {
            showAboutBox();
            return aboutBox();
        }
        if (name == QLatin1String("frmWebsite")) {
            showWebsiteWindow();
            return websiteWindow();
        }
        if (name == QLatin1String("Form3")) {
            m_main->cmdLoad->click();
            (void)QTest::qWaitFor([this] { return m_main->findChild<Form3 *>() != nullptr; });
            return m_main->findChild<Form3 *>();
        }
        if (name == QLatin1String("frmCustom")) {
            m_main->cmdOptions->click();
            (void)QTest::qWaitFor([this] { return m_main->findChild<frmCustom *>() != nullptr; });
            return m_main->findChild<frmCustom *>();
        }
        return nullptr;
    }

    static void everyWindow()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("main window") << QStringLiteral("Form1") << int(QAccessible::Window);
        QTest::newRow("splash") << QStringLiteral("frmSplash") << int(QAccessible::Window);
        QTest::newRow("help viewer") << QStringLiteral("Form8") << int(QAccessible::Window);
        QTest::newRow("about box") << QStringLiteral("frmAbout") << int(QAccessible::Dialog);
        QTest::newRow("stand-alone browser") << QStringLiteral("frmWebsite") << int(QAccessible::Window);
        QTest::newRow("load dialog") << QStringLiteral("Form3") << int(QAccessible::Dialog);
        QTest::newRow("template editor") << QStringLiteral("frmCustom") << int(QAccessible::Dialog);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the splash window does at the program's start.
        loadProductIdentity();
        startSkinEngine();
        m_main = std::make_unique<Form1>();
        m_main->load();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
        if (frmWebsite *website = websiteWindow()) {
            website->setProcessEnder({});
            delete website;
        }
        delete aboutBox();
        unloadSecondaryWindows();
        m_main.reset();
        stopSkinEngine();
    }

    void windowRole_data() { everyWindow(); }
    void windowRole()
    {
        QFETCH(QString, name);
        QFETCH(int, role);
        QWidget *window = openWindow(name);
        QVERIFY(window);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
        QVERIFY(accessible);
        QCOMPARE(int(accessible->role()), role);
    }

    void captionsReadableInFull_data() { everyWindow(); }
    void captionsReadableInFull()
    {
        QFETCH(QString, name);
        QWidget *window = openWindow(name);
        QVERIFY(window);
        QVERIFY(window->isVisible() || name == QLatin1String("frmSplash"));
        // The walk itself found something to measure.
        QVERIFY(!window->findChildren<QAbstractButton *>().isEmpty() || !window->findChildren<QLabel *>().isEmpty());
        const QStringList clipped = CaptionFit::clippedCaptions(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestEveryWindow)
#include "test_every_window.moc"
