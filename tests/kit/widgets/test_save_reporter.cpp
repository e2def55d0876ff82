#include <QApplication>

#include "TestMain.h"

#include "kit/widgets/MessageBox.h"
#include "kit/widgets/SaveReporter.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the user sees of a save that runs again and again: each step's box
// (empty for none) and status bar text (empty for none).
class TestSaveReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_boxes.clear();
        setMessageBoxHandler([this](const MessageBoxRequest &request) { m_boxes.append(request.text); });
    }
    void cleanup() { setMessageBoxHandler({}); }

    void eachSaveIsShownOnce_data()
    {
        // Steps: the error of each save ("" for saved) and whether it is the
        // last chance (the box again for a known failure).
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QList<bool>>("boxAgain");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("saved") << QStringList{u""_s} << QList<bool>{false} << QStringList{} << QStringList{};
        QTest::newRow("a lasting failure: a box once, then the status bar")
            << QStringList{u"disk full"_s, u"disk full"_s, u"disk full"_s} << QList<bool>{false, false, false}
            << QStringList{u"box: disk full"_s}
            << QStringList{u"not saved: disk full"_s, u"not saved: disk full"_s, u"not saved: disk full"_s};
        QTest::newRow("saved again, then a new failure")
            << QStringList{u"disk full"_s, u""_s, u""_s, u"read-only"_s} << QList<bool>{false, false, false, false}
            << QStringList{u"box: disk full"_s, u"box: read-only"_s}
            << QStringList{u"not saved: disk full"_s, u"saved again"_s, u"not saved: read-only"_s};
        QTest::newRow("another reason is a new failure")
            << QStringList{u"disk full"_s, u"read-only"_s} << QList<bool>{false, false}
            << QStringList{u"box: disk full"_s, u"box: read-only"_s}
            << QStringList{u"not saved: disk full"_s, u"not saved: read-only"_s};
        QTest::newRow("the last chance shows a known failure's box again")
            << QStringList{u"disk full"_s, u"disk full"_s} << QList<bool>{false, true}
            << QStringList{u"box: disk full"_s, u"box: disk full"_s}
            << QStringList{u"not saved: disk full"_s, u"not saved: disk full"_s};
        QTest::newRow("the last chance after a good save shows nothing")
            << QStringList{u""_s} << QList<bool>{true} << QStringList{} << QStringList{};
    }
    void eachSaveIsShownOnce()
    {
        QFETCH(QStringList, errors);
        QFETCH(QList<bool>, boxAgain);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, statuses);
        QStringList said;
        SaveReporter reporter([&said](const QString &text) { said.append(text); });
        for (qsizetype i = 0; i < errors.size(); ++i) {
            const QString &error = errors.at(i);
            reporter.saveEnded(nullptr, error, {u"box: "_s + error, u"not saved: "_s + error, u"saved again"_s},
                               boxAgain.at(i));
            QCOMPARE(reporter.failing(), !error.isEmpty());
        }
        QCOMPARE(m_boxes, boxes);
        QCOMPARE(said, statuses);
    }

private:
    QStringList m_boxes;
};

QUORVANT_TEST_WIDGETS_MAIN(TestSaveReporter)
#include "test_save_reporter.moc"
