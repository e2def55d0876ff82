// The main window's status bar: every panel text is kept at once, and texts
// that arrive faster than anyone can read are drawn a few times a second,
// ending on the last.
#include <QApplication>

#include "TestMain.h"

#include "ui/main/StatusBar1.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestStatusBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fastTextsAreDrawnAFewTimesEndingOnTheLast();
};

void TestStatusBar::fastTextsAreDrawnAFewTimesEndingOnTheLast()
{
    QMainWindow window;
    auto *bar = new StatusBar1(&window);
    window.setStatusBar(bar);
    window.resize(800, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A text after a quiet moment is shown at once.
    QTest::qWait(2 * StatusBar1::drawInterval);
    bar->setPanelText(StatusPanel::Details, QStringLiteral("Connecting to the web server"));
    QCOMPARE(bar->panel(StatusPanel::Details)->text(), QStringLiteral("Connecting to the web server"));
    bar->setPanelText(static_cast<StatusPanel>(0), QStringLiteral("no such panel"));
    bar->setPanelText(static_cast<StatusPanel>(4), QStringLiteral("no such panel"));
    QCOMPARE(bar->panelText(static_cast<StatusPanel>(0)), QString());

    // A run's texts, each followed by a turn of the event loop as the
    // sockets give: the panels are drawn a few times, not once per text.
    PaintCounter counter;
    for (StatusPanel panel : {StatusPanel::Status, StatusPanel::Details, StatusPanel::Progress})
        bar->panel(panel)->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    const int steps = 300;
    for (int i = 1; i <= steps; ++i) {
        bar->setPanelText(StatusPanel::Status, QStringLiteral("checking post ") + QString::number(i));
        bar->setPanelText(StatusPanel::Progress,
                          QStringLiteral("Downloaded ") + QString::number(i) + QStringLiteral(" bytes"));
        QCOMPARE(bar->panelText(StatusPanel::Status), QStringLiteral("checking post ") + QString::number(i));
        QCoreApplication::processEvents();
    }
    bar->setPanelText(StatusPanel::Status, QStringLiteral("finished - 0 new replies found"));
    QCOMPARE(bar->panelText(StatusPanel::Status), QStringLiteral("finished - 0 new replies found"));
    QTRY_COMPARE(bar->panel(StatusPanel::Status)->text(), QStringLiteral("finished - 0 new replies found"));
    QCOMPARE(bar->panel(StatusPanel::Progress)->text(), QStringLiteral("Downloaded 300 bytes"));
    QCOMPARE(bar->panel(StatusPanel::Details)->text(), QStringLiteral("Connecting to the web server"));
    // Two panels drawn at most once per interval, and once more at each end.
    const qint64 intervals = timer.elapsed() / StatusBar1::drawInterval + 2;
    QVERIFY2(counter.paints <= 2 * intervals,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.paints).arg(timer.elapsed())));
}

QUORVANT_TEST_WIDGETS_MAIN(TestStatusBar)
#include "test_status_bar.moc"
