#include "TestMain.h"

#include "kit/widgets/SingleWindow.h"

#include <QTest>
#include <QWidget>

// One window of a kind at a time: asked for again, the same window comes
// forward; one that went (closed and deleted, or unloaded) is made anew; one
// that could not be made ready is not kept.
class TestSingleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void askedAgainTheSameWindowComesForward()
    {
        SingleWindow<QWidget> holder;
        int made = 0;
        const auto make = [&made] {
            ++made;
            auto *window = new QWidget;
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        };
        QWidget *first = holder.bringForward(make);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        first->hide();
        QCOMPARE(holder.bringForward(make), first);
        QCOMPARE(made, 1);
        QVERIFY(first->isVisible());

        // A minimised window comes back as it was.
        first->setWindowState(Qt::WindowMinimized);
        QCOMPARE(holder.bringForward(make), first);
        QVERIFY(!first->isMinimized());

        // Closed (and so deleted), it is made anew.
        first->close();
        QTRY_VERIFY(!holder.window());
        QWidget *second = holder.bringForward(make);
        QVERIFY(second);
        QCOMPARE(made, 2);
        holder.unload();
        QVERIFY(!holder.window());
        QWidget *third = holder.bringForward(make);
        QVERIFY(third);
        QCOMPARE(holder.window(), third);
        QCOMPARE(made, 3);
        holder.unload();
    }

    void aWindowThatCouldNotBeMadeIsNotKept()
    {
        SingleWindow<QWidget> holder;
        int asked = 0;
        QVERIFY(!holder.bringForward([&asked]() -> QWidget * {
            ++asked;
            return nullptr;
        }));
        QVERIFY(!holder.window());
        // The next call tries again.
        QVERIFY(!holder.bringForward([&asked]() -> QWidget * {
            ++asked;
            return nullptr;
        }));
        QCOMPARE(asked, 2);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestSingleWindow)
#include "test_single_window.moc"
