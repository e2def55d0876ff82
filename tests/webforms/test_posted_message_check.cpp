/*
 * Plays the browser for PostedMessageCheck: arm sets the text and address to look for,
 * downloadCompleted hands out an id for a page worth reading, and pageRead later delivers that
 * page under the id. When a page shows the message, the check calls the function given to its
 * constructor, which here counts in m_watched. Tests with tables cover the parts beneath: the
 * words taken from a typed message, the search for them in a page, and the comparison of
 * addresses.
 */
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
    void typedMessageGivesWords_data();
    void typedMessageGivesWords();
    void pageShowsTheMessage_data();
    void pageShowsTheMessage();
    void sameSite_data();
    void sameSite();
    void otherSitesAreNotWatched();
    void previewLeavesTheCheckArmed();

private:
    // Calls of the check's callback within the current test; each test's lambda adds one.
    int m_watched = 0;
};

namespace {

// The converted text written into the page, and the message as typed.
const QString message = QStringLiteral("Hello folks, see <a href=\"http://example.com/\">http://example.com/</a>\r\n\r\n");
const QString typed = QStringLiteral("Hello folks, see http://example.com/");
const QUrl forumPost(QStringLiteral("http://forum.test/post"));
const QUrl forumThread(QStringLiteral("http://forum.test/thread?t=1"));
// The words looked for are hello, folks and see, because an address at the end of the typed line
// is dropped. That is why this page matches without showing the address. Its one form field is
// empty and does not count as holding the message.
const ShownPage thanksPage{QStringLiteral("Thread: hello folks, see the link"), {QString()}};
const ShownPage otherPage{QStringLiteral("Forum index"), {}};
// The visible text would match, but the form still holds the message, so nothing has been posted
// yet. Objects in one source file are initialised in order, so message has to stay defined above
// this line.
const ShownPage previewPage{QStringLiteral("Preview: Hello folks, see the link"), {message}};

} // namespace

// Qt Test calls this before each test function and each data row, so no count carries over.
void TestPostedMessageCheck::init()
{
    m_watched = 0;
}

void TestPostedMessageCheck::fourDownloadsWithoutTheMessageEndTheChecks()
{
    PostedMessageCheck check([this] { ++m_watched; });
    // An id of 0 means that the page is not to be read.
    QCOMPARE(check.downloadCompleted(forumThread), 0u); // not armed yet
    check.arm(message, typed, forumPost);
    QCOMPARE(check.pendingPostChecks(), 4);
    // The count falls when the download completes, not when the page is read: the first pass
    // already sees 3 before pageRead is called.
    for (int left = 3; left >= 0; --left) {
        const quint64 id = check.downloadCompleted(forumThread);
        QVERIFY(id != 0);
        QCOMPARE(check.pendingPostChecks(), left);
        check.pageRead(id, true, otherPage);
    }
    QCOMPARE(check.checksInFlight(), 0);
    // The fifth download is not examined, though it shows the message.
    QCOMPARE(check.downloadCompleted(forumThread), 0u);
    QCOMPARE(check.pendingPostChecks(), 0);
    QCOMPARE(m_watched, 0);
    // The text outlives the last check; rearm depends on this to look for the same message again.
    QCOMPARE(check.pendingPostText(), message);
}

void TestPostedMessageCheck::firstPageShowingTheMessageIsWatchedOnce()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    const quint64 first = check.downloadCompleted(forumThread);
    check.pageRead(first, true, otherPage);
    const quint64 second = check.downloadCompleted(forumThread);
    check.pageRead(second, true, thanksPage);
    QCOMPARE(m_watched, 1);
    // A match ends the remaining checks at once: the count goes 4, 3, 2 with the downloads and
    // then straight to 0.
    QCOMPARE(check.pendingPostChecks(), 0);
    QCOMPARE(check.downloadCompleted(forumThread), 0u);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::emptyTextMatchesTheFirstDownload()
{
    PostedMessageCheck check([this] { ++m_watched; });
    // With no words to look for, every page counts as showing the message, even the forum index
    // below.
    check.arm(QString(), QString(), forumPost);
    const quint64 id = check.downloadCompleted(forumThread);
    check.pageRead(id, true, otherPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 0);
}

void TestPostedMessageCheck::noDocumentFindsNothing()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(QString(), QString(), forumPost);
    // False says there was no document to read. The empty text would match any page, so only this
    // flag can keep the count at 0. The check is still used up, leaving 3.
    check.pageRead(check.downloadCompleted(forumThread), false, {});
    QCOMPARE(m_watched, 0);
    QCOMPARE(check.pendingPostChecks(), 3);
    check.pageRead(check.downloadCompleted(forumThread), true, otherPage);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::pagesAreJudgedInDownloadOrder()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    const quint64 a = check.downloadCompleted(forumThread);
    const quint64 b = check.downloadCompleted(forumThread);
    const quint64 c = check.downloadCompleted(forumThread);
    QCOMPARE(check.pendingPostChecks(), 1);
    // Later pages answer first: nothing is judged before the first one.
    check.pageRead(c, true, thanksPage);
    check.pageRead(b, true, thanksPage);
    QCOMPARE(m_watched, 0);
    // A page that has answered stays in flight until those before it are judged, so b and c still
    // count here.
    QCOMPARE(check.checksInFlight(), 3);
    // This answer releases the whole queue: a does not match, b does, and c is dropped although it
    // shows the message too. Judging c as well would make the count 2.
    check.pageRead(a, true, otherPage);
    // b matched; c's download would not have been examined after that.
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.checksInFlight(), 0);
    QCOMPARE(check.pendingPostChecks(), 0);
    // A download after the match is not examined, although one check was left
    // while the pages were being read.
    QCOMPARE(check.downloadCompleted(forumThread), 0u);
}

void TestPostedMessageCheck::armingBetweenDownloadsStartsAfresh()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    const quint64 before = check.downloadCompleted(forumThread);
    const QString next = QStringLiteral("Second message\r\n\r\n");
    // Arming again resets the count to 4 but keeps the check in flight, which still has to be
    // judged.
    check.arm(next, next, forumPost);
    const quint64 after = check.downloadCompleted(forumThread);
    QCOMPARE(check.pendingPostChecks(), 3);
    // The download before the new insertion is judged against the old text;
    // its match does not end the new insertion's checks.
    check.pageRead(before, true, thanksPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 3);
    QCOMPARE(check.checksInFlight(), 1);
    // This download belongs to the second message, so a page showing the first one is no match and
    // the count stays at 3.
    check.pageRead(after, true, thanksPage);
    QCOMPARE(m_watched, 1);
    QCOMPARE(check.pendingPostChecks(), 3);
    // The match ignores letter case. It belongs to the current message, so this time it does clear
    // the remaining checks.
    check.pageRead(check.downloadCompleted(forumThread), true, ShownPage{u"SECOND MESSAGE"_qs, {}});
    QCOMPARE(m_watched, 2);
    QCOMPARE(check.pendingPostChecks(), 0);
}

void TestPostedMessageCheck::rearmingKeepsTheText()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    for (int i = 0; i < 4; ++i)
        check.pageRead(check.downloadCompleted(forumThread), true, otherPage);
    QCOMPARE(check.pendingPostChecks(), 0);
    // Without an address, rearm restores the four checks and keeps both text and site: the thread
    // page below is still examined and still matches.
    check.rearm();
    QCOMPARE(check.pendingPostChecks(), 4);
    QCOMPARE(check.pendingPostText(), message);
    check.pageRead(check.downloadCompleted(forumThread), true, thanksPage);
    QCOMPARE(m_watched, 1);
}

void TestPostedMessageCheck::unknownChecksAreIgnored()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(QString(), QString(), forumPost);
    const quint64 id = check.downloadCompleted(forumThread);
    // This id was never handed out. It must neither match nor disturb the waiting check, whose own
    // answer still counts below.
    check.pageRead(id + 100, true, otherPage);
    QCOMPARE(m_watched, 0);
    check.pageRead(id, true, otherPage);
    check.pageRead(id, true, otherPage); // a second answer for the same check
    QCOMPARE(m_watched, 1);
}

// The expected strings are the form describe gives: lower-case words, with … and a number where an
// address or tag stood.
void TestPostedMessageCheck::typedMessageGivesWords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");

    QTest::newRow("first line") << u"Hello there\r\nSecond line"_qs << u"hello there"_qs;
    // Lines without any words are skipped, and only the first line that has some is used, so
    // "more" does not appear.
    QTest::newRow("empty lines and punctuation first")
        << u"\r\n  \r\n-- Hello, World! --\r\nmore"_qs << u"hello world"_qs;
    // The number grows with the text replaced: the web address splits into six words and gives 8,
    // the e-mail address into three and gives 5.
    QTest::newRow("address and e-mail address are gaps")
        << u"See http://example.com/a?b=1 or mail me@example.com now"_qs << u"see …8 or mail …5 now"_qs;
    // A gap only matters between two words, so one with no word after it is left out.
    QTest::newRow("address at the end is dropped") << u"Look at www.example.com"_qs << u"look at"_qs;
    // The tags at either end leave no gap, while the two adjacent ones in the middle become a
    // single gap.
    QTest::newRow("typed tags") << u"[b]Big[/b] <i>news</i>"_qs << u"big …2 news"_qs;
    QTest::newRow("list number") << u"1. First point"_qs << u"first point"_qs;
    QTest::newRow("letter case folded") << u"ÄRGER im Forum"_qs << u"ärger im forum"_qs;
    // The limit is twelve words, so "thirteen" is cut off.
    QTest::newRow("at most twelve words")
        << u"one two three four five six seven eight nine ten eleven twelve thirteen"_qs
        << u"one two three four five six seven eight nine ten eleven twelve"_qs;
    // A gap alone would leave nothing to look for, so the address's own words are used instead,
    // but only the first four of its six: "long" and "path" are missing.
    QTest::newRow("a line of only an address")
        << u"http://example.com/some/long/path\r\n"_qs << u"http example com some"_qs;
    // No words at all is a valid result, and it matches every page, as the last row of the next
    // table shows.
    QTest::newRow("nothing") << u"\r\n \r\n"_qs << QString();
}

void TestPostedMessageCheck::typedMessageGivesWords()
{
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QCOMPARE(PostedMessageWords::fromTypedMessage(typed).describe(), words);
}

// The message as typed against the page as the forum shows it.
void TestPostedMessageCheck::pageShowsTheMessage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("visible");
    // The contents of the page's form fields, kept apart from the visible text because finding the
    // message there means it is still being edited.
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("shows");

    // Its words are release, notes, at, then a gap, or, ask, another gap, and today. The words
    // around the gaps must be found in order, whatever the forum makes of the addresses.
    const QString linkLine = u"Release notes at http://example.com/notes?id=7 or ask me@example.com today"_qs;
    QTest::newRow("rendered link and e-mail address")
        << linkLine << u"poster wrote: Release notes at http://example.com/notes?id=7 or ask me@example.com today "_qs
        << QStringList{QString()} << true;
    // The shortened address has ten words where the full one has thirteen, so it fits in the gap.
    QTest::newRow("address shortened by the forum")
        << u"Notes at http://example.com/a/very/long/path/to/the/release/notes/page.html today"_qs
        << u"Notes at http://example.com/a/very/long/pat...s/page.html today"_qs << QStringList() << true;
    // A gap may also hold fewer words than the address: "this page" fills the first with two, "me"
    // the second with one.
    QTest::newRow("address shown as its link text only")
        << linkLine << u"Release notes at this page or ask me today"_qs << QStringList() << true;
    // Straight and curly apostrophes must count as equal, since a forum may replace one with the
    // other.
    QTest::newRow("other letter case and punctuation")
        << u"Hello *folks*, it's \"done\""_qs << u"HELLO folks, it’s done"_qs << QStringList() << true;
    QTest::newRow("markdown emphasis removed")
        << u"Hello *folks*, all done"_qs << u"Hello folks, all done"_qs << QStringList() << true;
    QTest::newRow("decoded entities") << u"Tom & Jerry > all"_qs << u"Tom & Jerry > all"_qs << QStringList() << true;
    QTest::newRow("words in another order") << u"Hello folks"_qs << u"folks Hello"_qs << QStringList() << false;
    // Between words with no gap there is no tolerance: one extra word already breaks the match.
    QTest::newRow("a word too many between") << u"Hello folks"_qs << u"Hello dear folks"_qs << QStringList() << false;
    // The address splits into three words, so the seven words standing in its place are more than
    // its gap admits.
    QTest::newRow("more words than an address could make")
        << u"See http://a.test/ now"_qs << u"See one two three four five six seven now"_qs << QStringList() << false;
    QTest::newRow("the converted text is no match for the words")
        << u"See http://example.com/ now"_qs << u"Forum index"_qs
        << QStringList{u"See [url=http://example.com/]http://example.com/[/url] now"_qs} << false;
    // A preview and a refused post show the form again, holding the message.
    QTest::newRow("preview: shown and held by the form")
        << linkLine << u"Preview: Release notes at http://example.com/notes?id=7 or ask me@example.com today"_qs
        << QStringList{u"Re: subject"_qs,
                       u"Release notes at [url=http://example.com/notes?id=7]http://example.com/notes?id=7[/url] "
                       "or ask [email=me@example.com]me@example.com[/email] today\n\n"_qs}
        << false;
    // Fields are searched with gaps as well: the plain address in the editor fills the gap just as
    // a rendered one would.
    QTest::newRow("preview: held by an HTML editor")
        << linkLine << u"Release notes at the page or ask me today"_qs
        << QStringList{u"Release notes at http://example.com/notes?id=7 or ask me@example.com today"_qs} << false;
    QTest::newRow("refused post: only in the form")
        << u"Hello folks"_qs << u"The message is too short."_qs << QStringList{u"Hello folks"_qs} << false;
    // Fields as such do not rule a page out; only one that holds the message's words does.
    QTest::newRow("posted: the quick reply box is empty")
        << u"Hello folks"_qs << u"poster: Hello folks"_qs << QStringList{QString(), u"search"_qs} << true;
    // With no words to look for, the filled field is not held against the page either.
    QTest::newRow("empty message: every page") << QString() << u"Forum index"_qs << QStringList{u"x"_qs} << true;
}

void TestPostedMessageCheck::pageShowsTheMessage()
{
    QFETCH(QString, typed);
    QFETCH(QString, visible);
    QFETCH(QStringList, held);
    QFETCH(bool, shows);
    QCOMPARE(pageShowsPostedMessage(PostedMessageWords::fromTypedMessage(typed), ShownPage{visible, held}), shows);
}

// Scheme, host and port must all agree; path and query do not matter. This is narrower than a
// shared registrable domain, as the subdomain row shows.
void TestPostedMessageCheck::sameSite_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("same page") << u"http://forum.test/post"_qs << u"http://forum.test/thread?t=1"_qs << true;
    QTest::newRow("default port written") << u"http://Forum.test/post"_qs << u"http://forum.test:80/t"_qs << true;
    QTest::newRow("other host") << u"http://forum.test/post"_qs << u"http://other.test/post"_qs << false;
    QTest::newRow("subdomain") << u"http://forum.test/post"_qs << u"http://www.forum.test/post"_qs << false;
    // No exception is made for a forum that moves between http and https, in either direction.
    QTest::newRow("other scheme") << u"https://forum.test/post"_qs << u"http://forum.test/post"_qs << false;
    QTest::newRow("other port") << u"http://forum.test/post"_qs << u"http://forum.test:8080/post"_qs << false;
    QTest::newRow("no address") << QString() << u"http://forum.test/post"_qs << false;
}

void TestPostedMessageCheck::sameSite()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::sameSite(QUrl(a), QUrl(b)), same);
    // Swapping the addresses must not change the answer.
    QCOMPARE(::sameSite(QUrl(b), QUrl(a)), same);
}

// A page of another site after the insertion is not examined, even when it
// shows the message (a posting page whose script navigates elsewhere), and
// uses up its check.
void TestPostedMessageCheck::otherSitesAreNotWatched()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    // The 0 means that no answer is expected for this page, yet the count still drops from 4 to 3.
    QCOMPARE(check.downloadCompleted(QUrl(u"http://elsewhere.test/?q=Hello+folks"_qs)), 0u);
    QCOMPARE(check.pendingPostChecks(), 3);
    QCOMPARE(m_watched, 0);
    check.pageRead(check.downloadCompleted(forumThread), true, thanksPage);
    QCOMPARE(m_watched, 1);

    // Opening a watched thread of another forum looks at that forum's pages.
    const QUrl otherForum(u"https://other.test/thread/9"_qs);
    // An address given to rearm replaces the site to look at but keeps the text, so the same page
    // content can match again. Rearming is needed here because the match above ended the checks.
    check.rearm(otherForum);
    // The first forum is now the other site, so its page is turned away.
    QCOMPARE(check.downloadCompleted(forumThread), 0u);
    check.pageRead(check.downloadCompleted(otherForum), true, thanksPage);
    QCOMPARE(m_watched, 2);
}

// A preview keeps the check armed for the downloads that are left: the real
// post after it is watched.
void TestPostedMessageCheck::previewLeavesTheCheckArmed()
{
    PostedMessageCheck check([this] { ++m_watched; });
    check.arm(message, typed, forumPost);
    // The preview comes from the posting address itself, so it is examined and fails only because
    // its form holds the message.
    check.pageRead(check.downloadCompleted(forumPost), true, previewPage);
    QCOMPARE(m_watched, 0);
    // The preview cost one check. Had it counted as a match, the rest would have been cleared and
    // the real post below missed.
    QCOMPARE(check.pendingPostChecks(), 3);
    check.pageRead(check.downloadCompleted(forumThread), true, thanksPage);
    QCOMPARE(m_watched, 1);
}

// As the test class is defined in this source file, its moc output is included after it.
QUORVANT_TEST_GUILESS_MAIN(TestPostedMessageCheck)
#include "test_posted_message_check.moc"
