#include <QApplication>

#include "ListItems.h"
#include "TestMain.h"

#include "kit/widgets/Controls.h"
#include "kit/widgets/UniformListRows.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<QListWidget> shownList(const QStringList &entries)
{
    auto list = std::unique_ptr<QListWidget>(makeList(nullptr, "lst", "entries", QRect(0, 0, 120, 200)));
    list->addItems(entries);
    list->show();
    list->doItemsLayout();
    return list;
}

// Whether the row is laid out wide enough to show the text in full.
bool showsInFull(QListWidget *list, int row, const QString &text)
{
    return list->visualItemRect(list->item(row)).width() >= list->fontMetrics().horizontalAdvance(text);
}

const QString longText = QStringLiteral("http://a-rather-long-forum-address.example/viewtopic.php?t=12345&start=40");

} // namespace

class TestListRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Uniform rows take their width from one entry: it must be the longest,
    // wherever it sits and however the list changed, or longer entries are
    // cut off with no scroll bar to reach them.
    void rowsAsWideAsTheLongestEntry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("longest first") << QString();
        QTest::newRow("longer entry appended") << QStringLiteral("append");
        QTest::newRow("entry grown in place") << QStringLiteral("grow");
        QTest::newRow("short entries removed after it") << QStringLiteral("remove short");
    }
    void rowsAsWideAsTheLongestEntry()
    {
        QFETCH(QString, change);
        auto list = shownList({longText, QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("c")});
        QString longest = longText;
        if (change == QLatin1String("append")) {
            longest = longText + QStringLiteral("&more=1");
            list->addItem(longest);
        } else if (change == QLatin1String("grow")) {
            longest = longText + longText;
            list->item(2)->setText(longest);
        } else if (change == QLatin1String("remove short")) {
            delete list->takeItem(3);
        }
        list->doItemsLayout();
        for (int row = 0; row < list->count(); ++row)
            QVERIFY2(showsInFull(list.get(), row, longest), qPrintable(QString::number(row)));
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    }

    void rowsNarrowAgainWhenTheLongestGoes()
    {
        auto list = shownList({QStringLiteral("short"), longText, QStringLiteral("tiny")});
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
        delete list->takeItem(1);
        list->doItemsLayout();
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        QVERIFY(showsInFull(list.get(), 0, QStringLiteral("short")));
    }

    // Setting new entries keeps the rows that stay (the same items, so a
    // selection on them survives) and gives exactly the new entries.
    void newEntriesTouchOnlyTheRowsThatChanged_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("keptRows");
        const QString e;
        QTest::newRow("one deleted, empty line added")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, e} << QStringList{u"a"_s, u"c"_s, e, e} << 3;
        QTest::newRow("copies deleted together")
            << QStringList{u"x"_s, u"o"_s, u"x"_s} << QStringList{u"o"_s, e} << 1;
        QTest::newRow("appended") << QStringList{u"a"_s} << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1;
        QTest::newRow("from empty") << QStringList{} << QStringList{u"a"_s, u"b"_s} << 0;
        QTest::newRow("to empty") << QStringList{u"a"_s, u"b"_s} << QStringList{} << 0;
        QTest::newRow("all different") << QStringList{u"a"_s, u"b"_s} << QStringList{u"c"_s, u"d"_s} << 0;
        QTest::newRow("inserted in the middle")
            << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"n"_s, u"b"_s} << 1;
    }
    void newEntriesTouchOnlyTheRowsThatChanged()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, keptRows);
        auto list = shownList(before);
        // A mark the old rows carry and new rows do not.
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setData(Qt::UserRole, true);
        setListEntries(list.get(), after);
        QCOMPARE(itemsOf(list.get()), after);
        int kept = 0;
        for (int row = 0; row < list->count(); ++row)
            kept += list->item(row)->data(Qt::UserRole).toBool() ? 1 : 0;
        QCOMPARE(kept, keptRows);
    }
};

QUORVANT_TEST_WIDGETS_MAIN(TestListRows)
#include "test_list_rows.moc"
