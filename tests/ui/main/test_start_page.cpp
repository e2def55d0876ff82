/*
 * Builds the start page from a product name and a list of addresses and checks the resulting HTML
 * as plain text, without showing it. The links are pulled out of the page and compared as a whole
 * list, so a missing, extra or misplaced link fails as well as a wrong one.
 */
#include "TestMain.h"

#include "ui/main/StartPage.h"

#include <QRegularExpression>

// The start page's forum list: which addresses become links, and that
// nothing from the forum file reaches the page unescaped.
class TestStartPage : public QObject
{
    Q_OBJECT

    static QStringList hrefsIn(const QString &html)
    {
        QStringList hrefs;
        // Captures what stands between the double quotes as written, entities included, so
        // expected links are in escaped form too. Other attributes may come before href.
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
        // The & is escaped in the link as well as in the text; a browser turns &amp; back into &
        // when following it.
        QTest::newRow("ampersand in query") << "http://f.example/p?a=1&b=2" << "http://f.example/p?a=1&amp;b=2"
                                            << "http://f.example/p?a=1&amp;b=2";
        // A web scheme alone is not enough: with markup characters in it the address stays text,
        // and is still escaped.
        QTest::newRow("script in address") << "http://f.example/<script>alert(1)</script>" << ""
                                           << "http://f.example/&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("quote breaking out of the attribute")
            << "http://f.example/\" onmouseover=\"alert(1)" << ""
            << "http://f.example/&quot; onmouseover=&quot;alert(1)";
        QTest::newRow("javascript") << "javascript:alert(document.cookie)" << ""
                                    << "javascript:alert(document.cookie)";
        // Schemes are case-insensitive to a browser, so capitals must not change the outcome.
        QTest::newRow("javascript in capitals") << "JavaScript:alert(1)" << "" << "JavaScript:alert(1)";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << "" << "data:text/html,&lt;b&gt;x&lt;/b&gt;";
        QTest::newRow("file") << "file:///etc/passwd" << "" << "file:///etc/passwd";
        QTest::newRow("no scheme") << "www.forum.example" << "" << "www.forum.example";
        QTest::newRow("http without host") << "http:///path" << "" << "http:///path";
    }
    void forumEntry()
    {
        QFETCH(QString, address);
        QFETCH(QString, href);
        QFETCH(QString, shownText);
        const QString html = StartPage::html(QStringLiteral("Quorvant"), {address});
        // One column drives both checks, so isLinkable and the page have to agree on every
        // address.
        QCOMPARE(StartPage::isLinkable(address), !href.isEmpty());
        QCOMPARE(hrefsIn(html), href.isEmpty() ? QStringList() : QStringList{href});
        QVERIFY2(html.contains(shownText), qPrintable(html));
        // Nothing of the address reaches the page as markup.
        QVERIFY(!html.contains(QLatin1String("<script")));
        QVERIFY(!html.contains(QLatin1String("<b>")));
        // Looks for a raw quote: the escaped form has &quot; before the space and does not match.
        QVERIFY(!html.contains(QLatin1String("\" onmouseover")));
    }

    void pageNamesTheProductAndListsForumsInOrder()
    {
        // The angle brackets show that the product name is escaped like the addresses.
        const QString html = StartPage::html(QStringLiteral("Quorvant <2>"),
                                             {QStringLiteral("http://a.example/"), QStringLiteral("http://b.example/")});
        QVERIFY(html.contains(QLatin1String("<h1>Quorvant &lt;2&gt;</h1>")));
        QVERIFY(html.contains(QLatin1String("How to post")));
        // Two addresses give exactly two links, so the page's own text may not add any.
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

    void placeholderTextInAnAddressStaysAsWritten()
    {
        const QString html = StartPage::html(QStringLiteral("Quorvant"), {QStringLiteral("http://f.example/@PRODUCT@")});
        QVERIFY(html.contains(QLatin1String("http://f.example/@PRODUCT@")));
    }
};

QUORVANT_TEST_GUILESS_MAIN(TestStartPage)
#include "test_start_page.moc"
