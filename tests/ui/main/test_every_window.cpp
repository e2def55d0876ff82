#include <QApplication>

#include "NamedChild.h"
#include "CaptionFit.h"
#include "StartProgram.h"
#include "TestMain.h"

#include "app/ProductIdentity.h"
#include "messages/Form3.h"
#include "ui/main/Form1.h"
#include "ui/skin/Skin.h"
#include "ui/templates/frmCustom.h"
#include "kit/widgets/TextScale.h"
#include "kit/widgets/UniformListRows.h"
#include "ui/windows/Form8.h"
#include "ui/windows/frmAbout.h"
#include "ui/windows/frmSplash.h"
#include "ui/windows/frmWebsite.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QListView>
#include <QMap>
#include <QRect>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// Every window of the program, opened as the user opens it, in the skin the
// program runs in: each says to a screen reader that it is a window, and
// each shows every caption in full at the size it first appears in.
class TestEveryWindow : public QObject
{
    Q_OBJECT

    StartedProgram m_main;

    QWidget *openWindow(const QString &name)
    {
        if (name == QLatin1String("Form1"))
            return m_main.get();
        if (name == QLatin1String("frmSplash")) {
            if (!m_main.program().splashWindow())
                m_main.program().startSplash([] {});
            return m_main.program().splashWindow();
        }
        if (name == QLatin1String("Form8")) {
            m_main.program().showHelpWindow();
            return m_main.program().helpWindow();
        }
        if (name == QLatin1String("frmAbout")) {
            m_main.program().showAboutBox();
            return m_main.program().aboutBox();
        }
        if (name == QLatin1String("frmWebsite")) {
            m_main.program().showWebsiteWindow();
            return m_main.program().websiteWindow();
        }
        if (name == QLatin1String("Form3")) {
            child<QToolButton>(*m_main, "cmdLoad")->click();
            (void)QTest::qWaitFor([this] { return m_main->findChild<Form3 *>() != nullptr; });
            return m_main->findChild<Form3 *>();
        }
        if (name == QLatin1String("frmCustom")) {
            child<QToolButton>(*m_main, "cmdOptions")->click();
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

    using Layout = QMap<QString, QRect>;

    // Where each named control of a window sits, in the window's own pixels:
    // the same at every scale factor when the window keeps its layout.
    static Layout layoutOf(const QWidget *window)
    {
        Layout places;
        for (const QWidget *control : window->findChildren<QWidget *>()) {
            if (!control->objectName().isEmpty() && control->window() == window && control->isVisibleTo(window))
                places.insert(control->objectName(), control->geometry());
        }
        return places;
    }

    // The window frame is drawn in device pixels: 2 of the window's own
    // pixels at scale 1 are 1 at scale 2, and the layout follows the outer size.
    static bool samePlace(const QRect &a, const QRect &b)
    {
        constexpr int frameSlack = 2;
        return qAbs(a.x() - b.x()) <= frameSlack && qAbs(a.y() - b.y()) <= frameSlack
            && qAbs(a.width() - b.width()) <= frameSlack && qAbs(a.height() - b.height()) <= frameSlack;
    }

    static QString rectText(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    static double scaleFactor()
    {
        bool given = false;
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
        return given ? scale : 1.0;
    }

    // The layouts at scale 1, from a run of this program at that scale.
    QHash<QString, Layout> m_unscaledLayouts;

    void readUnscaledLayouts()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("layouts.txt"));
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The same screen in the window's own pixels, drawn at density 1.
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUORVANT_LAYOUT_FILE"), file);
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        // With the same history as this run: each window opened once before.
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("windowRole"), QStringLiteral("layoutKeptAtThisScale")});
        QVERIFY(run.waitForFinished(240000));
        QVERIFY2(run.exitCode() == 0, run.readAll().constData());
        QFile layouts(file);
        QVERIFY(layouts.open(QIODevice::ReadOnly));
        for (const QByteArray &line : layouts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 6)
                m_unscaledLayouts[QString::fromUtf8(fields[0])].insert(
                    QString::fromUtf8(fields[1]),
                    QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt()));
        }
        QCOMPARE(m_unscaledLayouts.size(), 7);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the splash window does at the program's start.
        loadProductIdentity();
        startSkinEngine();
        m_main = startProgram();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanupTestCase()
    {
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

    // Every list box lays out one text per change, not one per row, so no
    // list slows down as it grows.
    void listsStayQuickAtAnyLength_data() { everyWindow(); }
    void listsStayQuickAtAnyLength()
    {
        QFETCH(QString, name);
        QWidget *window = openWindow(name);
        QVERIFY(window);
        for (const QListView *list : window->findChildren<QListView *>()) {
            if (qobject_cast<const QComboBox *>(list->parentWidget()) || list->window() != window)
                continue;
            QVERIFY2(list->uniformItemSizes(), qPrintable(list->objectName()));
            QVERIFY2(qobject_cast<UniformListRows *>(list->itemDelegate()), qPrintable(list->objectName()));
        }
    }

    // Run once more at QT_SCALE_FACTOR=2 on a screen twice as large: the
    // window really is drawn at that density, and every control sits where it
    // sits at scale 1.
    void layoutKeptAtThisScale_data() { everyWindow(); }
    void layoutKeptAtThisScale()
    {
        QFETCH(QString, name);
        QWidget *window = openWindow(name);
        QVERIFY(window);
        if (window->isVisible())
            QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->devicePixelRatio(), scaleFactor());
        const Layout layout = layoutOf(window);
        QVERIFY(layout.size() >= 2);
        const QString layoutFile = qEnvironmentVariable("QUORVANT_LAYOUT_FILE");
        if (!layoutFile.isEmpty()) {
            QFile out(layoutFile);
            QVERIFY(out.open(QIODevice::Append));
            for (auto place = layout.cbegin(); place != layout.cend(); ++place) {
                const QRect &r = place.value();
                out.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                              .arg(name, place.key())
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height())
                              .toUtf8());
            }
            return;
        }
        if (scaleFactor() == 1.0)
            QSKIP("compared with scale 1 when run at another scale factor");
        if (m_unscaledLayouts.isEmpty())
            readUnscaledLayouts();
        const Layout unscaled = m_unscaledLayouts.value(name);
        QCOMPARE(layout.keys(), unscaled.keys());
        QStringList moved;
        for (auto place = layout.cbegin(); place != layout.cend(); ++place) {
            if (!samePlace(place.value(), unscaled.value(place.key())))
                moved << QStringLiteral("%1 at %2 (at scale 1: %3)")
                             .arg(place.key(), rectText(place.value()), rectText(unscaled.value(place.key())));
        }
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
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

    // A desktop with larger text: every window is drawn larger by as much,
    // its text in the skin's font at that size, and every caption still
    // fits. At the desktop's standard 9 points nothing changes. Runs last:
    // the program is built again at each size.
    void captionsFitAtTheDesktopsTextSize_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("10 pt") << 10;
        QTest::newRow("11 pt") << 11;
        QTest::newRow("14 pt") << 14;
    }
    void captionsFitAtTheDesktopsTextSize()
    {
        QFETCH(int, points);
        m_main.reset();
        stopSkinEngine();
        const auto designedAgain = qScopeGuard([] {
            stopSkinEngine();
            followDesktopTextSize(QFont(QStringLiteral("Sans Serif"), 9));
            startSkinEngine();
        });
        followDesktopTextSize(QFont(QStringLiteral("Sans Serif"), points));
        startSkinEngine();
        m_main = startProgram();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));

        const double scale = points / 9.0;
        QCOMPARE(QApplication::font().pointSizeF(), 8 * scale);
        // The main window's designed client area, 11145 x 8985 twips, at 15
        // twips to the pixel on the standard desktop.
        QCOMPARE(m_main->width(), qRound(743 * scale));
        QCOMPARE(child(*m_main, "client")->height() + child(*m_main, "StatusBar1")->height(), qRound(599 * scale));
        if (points == 9)
            QCOMPARE(child(*m_main, "txtMessage")->geometry(), QRect(8, 60, 233, 113));

        QStringList clipped;
        for (const QString &name : {u"Form1"_s, u"Form8"_s, u"frmAbout"_s, u"frmWebsite"_s, u"Form3"_s,
                                    u"frmCustom"_s, u"frmSplash"_s}) {
            QWidget *window = openWindow(name);
            QVERIFY2(window, qPrintable(name));
            QCOMPARE(window->font().pointSizeF(), 8 * scale);
            for (const QString &line : CaptionFit::clippedCaptions(window))
                clipped << name + u": "_s + line;
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestEveryWindow)
#include "test_every_window.moc"
