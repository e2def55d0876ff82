#include "TestMain.h"

#include "webforms/PostedMessageCheck.h"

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

QUORVANT_TEST_GUILESS_MAIN(TestPostedMessageCheck)
#include "test_posted_message_check.moc"
