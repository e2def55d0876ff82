#include "TestMain.h"

#include "webforms/PostedMessageCheck.h"

#include <QRandomGenerator>

// The posted-message check's counters, with pages handed in directly and
// answers arriving in any order.
class TestPostedMessageCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fourDownloadsWithoutTheMessageEndTheChecks();
    void firstPageShowingTheMessageIsWatchedOnce();
    void emptyTextMatchesTheFirstDownload();
    void noDocumentFindsNothing();
    void pagesAreJudgedInDownloadOrder();
    void armingBetweenDownloadsStartsAfresh();
    void rearmingKeepsTheText();
    void unknownChecksAreIgnored();
    void bodyIsSearchedAsTheJoinedPage_data();
    void bodyIsSearchedAsTheJoinedPage();
    void bodySearchAgreesWithTheJoinedPageOnRandomPages();

private:
    int m_watched = 0;
};

namespace {

const QString message = QStringLiteral("Hello folks, see <a href=\"http://example.com/\">http://example.com/</a>\r\n\r\n");
const QString thanksPage = QStringLiteral("<body><p>hello folks, see the link</p></body>");
const QString otherPage = QStringLiteral("<body><p>Forum index</p></body>");

} // namespace

void TestPostedMessageCheck::init()
{
    m_watched = 0;
}

void TestPostedMessageCheck::fourDownloadsWithoutTheMessageEndTheChecks()
{
    PostedMessageCheck check([this] { ++m_watched; });
    QCOMPARE(check.downloadCompleted(), 0u); // not armed yet
    check.arm(message);
    QCOMPARE(check.pendingPostChecks(), 4);
    for (int left = 3; left >= 0; --left) {
        const quint64 id = check.downloadCompleted();
        QVERIFY(id != 0);
        QCOMPARE(check.pendingPostChecks(), left);
        check.pageRead(id, true, otherPage);
    }
    QCOMPARE(check.checksInFlight(), 0);
    // The fifth download is not examined, though it shows the message.
    QCOMPARE(check.downloadCompleted(), 0u);
    QCOMPARE(check.pendingPostChecks(), 0);
    QCOMPARE(m_watched, 0);
    QCOMPARE(check.pendingPostText(), message);
}

void TestPostedMessageCheck::firstPageShowingTheMessageIsWatchedOnce()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message);
    const quint64 first = check.downloadCompleted();
    check.pageRead(first, true, otherPage);
    const quint64 second = check.downloadCompleted();
    check.pageRead(second, true, thanksPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 0);
    QCOMPARE(check.downloadCompleted(), 0u);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::emptyTextMatchesTheFirstDownload()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(QString());
    const quint64 id = check.downloadCompleted();
    check.pageRead(id, true, otherPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 0);
}

void TestPostedMessageCheck::noDocumentFindsNothing()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(QString());
    check.pageRead(check.downloadCompleted(), false, {});
    QCOMPARE(m_watched, 0);
    QCOMPARE(check.pendingPostChecks(), 3);
    check.pageRead(check.downloadCompleted(), true, otherPage);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::pagesAreJudgedInDownloadOrder()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message);
    const quint64 a = check.downloadCompleted();
    const quint64 b = check.downloadCompleted();
    const quint64 c = check.downloadCompleted();
    QCOMPARE(check.pendingPostChecks(), 1);
    // Later pages answer first: nothing is judged before the first one.
    check.pageRead(c, true, thanksPage);
    check.pageRead(b, true, thanksPage);
    QCOMPARE(m_watched, 0);
    QCOMPARE(check.checksInFlight(), 3);
    check.pageRead(a, true, otherPage);
    // b matched; c's download would not have been examined after that.
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.checksInFlight(), 0);
    QCOMPARE(check.pendingPostChecks(), 0);
    // A download after the match is not examined, although one check was left
    // while the pages were being read.
    QCOMPARE(check.downloadCompleted(), 0u);
}

void TestPostedMessageCheck::armingBetweenDownloadsStartsAfresh()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message);
    const quint64 before = check.downloadCompleted();
    const QString next = QStringLiteral("Second message\r\n\r\n");
    check.arm(next);
    const quint64 after = check.downloadCompleted();
    QCOMPARE(check.pendingPostChecks(), 3);
    // The download before the new insertion is judged against the old text;
    // its match does not end the new insertion's checks.
    check.pageRead(before, true, thanksPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 3);
    QCOMPARE(check.checksInFlight(), 1);
    check.pageRead(after, true, thanksPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 3);
    check.pageRead(check.downloadCompleted(), true, u"<body>SECOND MESSAGE</body>"_qs);
    QCOMPARE(m_watched, 2);
    QCOMPARE(check.pendingPostChecks(), 0);
}

void TestPostedMessageCheck::rearmingKeepsTheText()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message);
    for (int i = 0; i < 4; ++i)
        check.pageRead(check.downloadCompleted(), true, otherPage);
    QCOMPARE(check.pendingPostChecks(), 0);
    check.rearm();
    QCOMPARE(check.pendingPostChecks(), 4);
    QCOMPARE(check.pendingPostText(), message);
    check.pageRead(check.downloadCompleted(), true, thanksPage);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::unknownChecksAreIgnored()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(QString());
    const quint64 id = check.downloadCompleted();
    check.pageRead(id + 100, true, otherPage);
    QCOMPARE(m_watched, 0);
    check.pageRead(id, true, otherPage);
    check.pageRead(id, true, otherPage); // a second answer for the same check
    QCOMPARE(m_watched, 1);
}

// A body as the browser writes it: start tag, innerHTML, end tag; the
// innerHTML is handed over as the part of the outerHTML it is.
void TestPostedMessageCheck::bodyIsSearchedAsTheJoinedPage_data()
{
    QTest::addColumn<QString>("innerHtml");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<bool>("shows");

    QTest::newRow("inside") << u"<p>Hello folks</p>"_qs << u"HELLO FOLKS"_qs << true;
    QTest::newRow("not there") << u"<p>Forum index</p>"_qs << u"Hello folks"_qs << false;
    QTest::newRow("empty snippet") << QString() << QString() << true;
    // Across the CR LF that joins the outerHTML to the innerHTML.
    QTest::newRow("CR alone") << u"<p>x</p>"_qs << u"\r"_qs << true;
    QTest::newRow("end tag, CR LF, first tag") << u"<p>x</p>"_qs << u"x</P></BODY>\r\n<p>"_qs << true;
    QTest::newRow("across, written out") << u"&amp; more"_qs << u"\n& more"_qs << true;
    QTest::newRow("across, too long") << u"<p>x</p>"_qs << u"</body>\r\n<p>x</p></body>!"_qs << false;
    QTest::newRow("CR only at the end of the outerHTML") << u"a\rb"_qs << u"\rb\r"_qs << false;
}

void TestPostedMessageCheck::bodyIsSearchedAsTheJoinedPage()
{
    QFETCH(QString, innerHtml);
    QFETCH(QString, snippet);
    QFETCH(bool, shows);

    const QString outerHtml = u"<body class=\"x\">"_qs + innerHtml + u"</body>"_qs;
    const QStringView inner = QStringView(outerHtml).sliced(outerHtml.indexOf(u'>') + 1, innerHtml.size());
    QCOMPARE(inner, innerHtml);
    QCOMPARE(pageShowsSnippet(postedMessagePage(outerHtml, innerHtml), snippet), shows);
    QCOMPARE(bodyShowsSnippet(outerHtml, inner, snippet), shows);
    // And with the innerHTML read by itself (an XHTML body).
    QCOMPARE(bodyShowsSnippet(outerHtml, innerHtml, snippet), shows);
}

// Short pages and snippets of a few letters, line ends, "&", "<", ">" and
// the two letter cases of a character outside the first plane: whatever the search of the two parts answers, the
// search of the joined page answers too.
void TestPostedMessageCheck::bodySearchAgreesWithTheJoinedPageOnRandomPages()
{
    const QString alphabet = QString::fromUtf16(u"aA\r\n&<>/yb\U00010400\U00010428");
    QRandomGenerator random(17);
    const auto randomText = [&](int maxLength) {
        QString text;
        const int length = int(random.bounded(maxLength + 1));
        while (text.size() < length) {
            const int at = int(random.bounded(alphabet.size()));
            // A character outside the first plane is two units, never split.
            if (alphabet.at(at).isLowSurrogate())
                continue;
            text += alphabet.at(at).isHighSurrogate() ? alphabet.mid(at, 2) : alphabet.mid(at, 1);
        }
        return text;
    };
    int shown = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString innerHtml = randomText(8);
        const QString startTag = u"<b"_qs + randomText(3) + u">"_qs;
        const QString outerHtml = startTag + innerHtml + u"</b>"_qs + randomText(2);
        const QStringView inner = QStringView(outerHtml).sliced(startTag.size(), innerHtml.size());
        const QString snippet = randomText(6);
        const bool joined = pageShowsSnippet(postedMessagePage(outerHtml, innerHtml), snippet);
        QCOMPARE(bodyShowsSnippet(outerHtml, inner, snippet), joined);
        QCOMPARE(bodyShowsSnippet(outerHtml, innerHtml, snippet), joined);
        shown += joined ? 1 : 0;
    }
    // Both answers came up often enough to mean something.
    QVERIFY(shown > 1000 && shown < 19000);
}

QUORVANT_TEST_GUILESS_MAIN(TestPostedMessageCheck)
#include "test_posted_message_check.moc"
