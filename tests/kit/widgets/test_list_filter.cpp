#include "TestMain.h"

#include "kit/widgets/ListFilter.h"

using namespace Qt::StringLiterals;

class TestListFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void entriesShownForAFilter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no filter") << u"http://a.example/"_s << QString() << true;
        QTest::newRow("spaces only") << u"http://a.example/"_s << u"  "_s << true;
        QTest::newRow("any letter case") << u"http://Forum.example/"_s << u"fORUM"_s << true;
        QTest::newRow("spaces around left out") << u"http://a.example/t"_s << u" example/t "_s << true;
        QTest::newRow("anywhere in the entry") << u"http://a.example/thread?id=7"_s << u"id=7"_s << true;
        QTest::newRow("not in it") << u"http://a.example/"_s << u"b.example"_s << false;
        QTest::newRow("a space inside counts") << u"http://a.example/"_s << u"a example"_s << false;
    }
    void entriesShownForAFilter()
    {
        QFETCH(QString, entry);
        QFETCH(QString, filter);
        QFETCH(bool, shown);
        QCOMPARE(entryMatchesFilter(entry, filter), shown);
    }

    void countSaysHowManyAreShown_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << 0 << 0 << u"0 forums"_s;
        QTest::newRow("one") << 1 << 1 << u"1 forum"_s;
        QTest::newRow("many") << 250000 << 250000 << u"250000 forums"_s;
        QTest::newRow("filtered") << 1 << 3 << u"1 of 3"_s;
        QTest::newRow("filtered to none") << 0 << 1 << u"0 of 1"_s;
    }
    void countSaysHowManyAreShown()
    {
        QFETCH(int, shown);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(listCountText(shown, total, {u"1 forum"_s, u"%1 forums"_s}), text);
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestListFilter)
#include "test_list_filter.moc"
