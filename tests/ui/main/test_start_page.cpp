/*
 * Feeds hand-picked forum addresses to StartPage::html and checks the returned HTML as a plain
 * string, with no browser involved. hrefsIn pulls the link targets out of that string, and the
 * table-driven tests compare them with what StartPage::isLinkable says of the same address.
 * Further tests cover the order of the list, the empty list, the limits on entries and encoded
 * size, and placeholder text inside an address. The tests keep no shared state, so they can run in
 * any order.
 */
#include "TestMain.h"

#include "ui/main/StartPage.h"

#include <QRegularExpression>
#include <QUrl>

// The start page's forum list: which addresses become links, and that
// nothing from the forum file reaches the page unescaped.
class TestStartPage : public QObject
{
    Q_OBJECT

    static QStringList hrefsIn(const QString &html)
    {
        // The capture ends at the first double quote, so an address whose quote was left unescaped
        // would give a shortened target and fail the comparison. Entities are not decoded: a link
        // to p?a=1&b=2 comes back as p?a=1&amp;b=2.
        QStringList hrefs;
        static const QRegularExpression anchor(QStringLiteral("<a [^>]*href=\"([^\"]*)\""));
        for (auto it = anchor.globalMatch(html); it.hasNext();)
            hrefs << it.next().captured(1);
        return hrefs;
    }

private Q_SLOTS:
    void forumEntry_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("href");      // empty: shown as text, not a link
        QTest::addColumn<QString>("shownText"); // as it appears in the HTML
        QTest::newRow("plain http") << "http://forum.example/post?f=1" << "http://forum.example/post?f=1"
                                    << "http://forum.example/post?f=1";
        QTest::newRow("https") << "https://forum.example/" << "https://forum.example/" << "https://forum.example/";
        QTest::newRow("ampersand in query") << "http://f.example/p?a=1&b=2" << "http://f.example/p?a=1&amp;b=2"
                                            << "http://f.example/p?a=1&amp;b=2";
        // The last column still holds the whole address, escaped: an address refused as a link is
        // listed as text, not dropped.
        QTest::newRow("script in address") << "http://f.example/<script>alert(1)</script>" << ""
                                           << "http://f.example/&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("quote breaking out of the attribute")
            << "http://f.example/\" onmouseover=\"alert(1)" << ""
            << "http://f.example/&quot; onmouseover=&quot;alert(1)";
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << ""
                                    << "javascript:alert(document.cookie)";
        QTest::newRow("javascript in capitals") << "JavaScript:alert(1)" << "" << "JavaScript:alert(1)";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "" << "data:text/html,&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "file:///etc/passwd";
        QTest::newRow("no scheme") << "www.forum.example" << "" << "www.forum.example";
        // The scheme is an accepted one but the host is empty, so the scheme alone does not make
        // an address a link.
        QTest::newRow("http without host") << "http:///path" << "" << "http:///path";
    }
    void forumEntry()
    {
        QFETCH(QString, address);
        QFETCH(QString, href);
        QFETCH(QString, shownText);
        const QString html = StartPage::html(QStringLiteral("Quorvant"), {address});
        // One column drives both checks: for an empty href, isLinkable must be false and the page
        // may hold no link at all.
        QCOMPARE(StartPage::isLinkable(address), !href.isEmpty());
        QCOMPARE(hrefsIn(html), href.isEmpty() ? QStringList() : QStringList{href});
        QVERIFY2(html.contains(shownText), qPrintable(html));
        // Nothing of the address reaches the page as markup.
        QVERIFY(!html.contains(QLatin1String("<script")));
        QVERIFY(!html.contains(QLatin1String("<b>")));
        QVERIFY(!html.contains(QLatin1String("\" onmouseover")));
    }

    void pageNamesTheProductAndListsForumsInOrder()
    {
        const QString html = StartPage::html(QStringLiteral("Quorvant <2>"),
                                             {QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")});
        QVERIFY(html.contains(QLatin1String("<h1>Quorvant &lt;2&gt;</h1>")));
        QVERIFY(html.contains(QLatin1String("How to post")));
        QCOMPARE(hrefsIn(html), (QStringList{QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")}));
        // No script may run on the page, whatever ends up in it.
        QVERIFY(html.contains(QLatin1String("Content-Security-Policy")));
    }

    void pageWithoutForumsSaysHowToAddOne()
    {
        const QString html = StartPage::html(QStringLiteral("Quorvant"), {});
        QVERIFY(hrefsIn(html).isEmpty());
        QVERIFY(html.contains(QLatin1String("No forums yet.")));
    }

    // However many forums and however long their addresses, the page stays
    // small enough for the browser to show: the first forums, in order,
    // then how many more there are.
    void pageStaysSmallAtAnyNumberOfForums_data()
    {
        QTest::addColumn<int>("forums");
        QTest::addColumn<int>("addressLength");
        QTest::addColumn<int>("listed");
        QTest::newRow("a few") << 3 << 40 << 3;
        QTest::newRow("exactly the most listed") << StartPage::maxListedForums << 40 << StartPage::maxListedForums;
        QTest::newRow("one more") << StartPage::maxListedForums + 1 << 40 << StartPage::maxListedForums;
        QTest::newRow("100,000") << 100000 << 60 << StartPage::maxListedForums;
        QTest::newRow("long addresses") << 1000 << 3000 << -1; // as many as fit, at least one
        // The address alone is larger than the size limit, so the page cannot carry it whole, yet
        // the forum must still be listed.
        QTest::newRow("one address of 5 MB") << 1 << 5000000 << 1;
    }
    void pageStaysSmallAtAnyNumberOfForums()
    {
        QFETCH(int, forums);
        QFETCH(int, addressLength);
        QFETCH(int, listed);
        QStringList addresses;
        for (int i = 0; i < forums; ++i) {
            const QString start = QStringLiteral("http://f%1.example/").arg(i);
            // The filler is one UTF-16 unit but six characters once percent-encoded (%C3%A9), so
            // 3000 units come to nearly 18,000. qMax keeps the count from going negative when the
            // start is already longer than the wanted length.
            addresses << start + QString(qMax(0, addressLength - int(start.size())), u'\u00e9');
        }
        const QString html = StartPage::html(QStringLiteral("Quorvant"), addresses);
        // What the browser is given is this, UTF-8 and percent-encoded.
        QVERIFY2(QUrl::toPercentEncoding(html).size() < 2 * 1000 * 1000, qPrintable(QString::number(html.size())));
        static const QRegularExpression entry(QStringLiteral("class=\"forum\""));
        const int shown = int(html.count(entry));
        if (listed < 0)
            QVERIFY(shown >= 1 && shown < forums);
        else
            QCOMPARE(shown, listed);
        // For the row with -1 the number really shown takes its place, so the count of forums left
        // over is worked out the same way in each row.
        listed = shown;
        QVERIFY(html.contains(QStringLiteral("f0.example/")));
        // When each forum is listed the argument is 0, and the text for 0 must then be absent, as
        // must the "more" element.
        QCOMPARE(html.contains(StartPage::moreForumsText(forums - listed)), forums > listed);
        QCOMPARE(html.contains(QStringLiteral("class=\"more\"")), forums > listed);
    }

    void placeholderTextInAnAddressStaysAsWritten()
    {
        // The product name may be filled into the page's own text only, not into text that came
        // from the forum list.
        const QString html = StartPage::html(QStringLiteral("Quorvant"), {QStringLiteral("http://f.example/@PRODUCT@")});
        QVERIFY(html.contains(QLatin1String("http://f.example/@PRODUCT@")));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestStartPage)
#include "test_start_page.moc"
