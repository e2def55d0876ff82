// Finding a thread's next page in its markup: the pagination of real forum
// engines (MyBB and NodeBB as they serve a thread to a plain GET, cut down to
// the parts around their links) and the shapes of phpBB, SMF and vBulletin.
#include "TestMain.h"

#include "watch/NextPageFinder.h"

// Declared before the pages: moc does not read past their raw strings.
class TestNextPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsTheNextPage_data();
    void findsTheNextPage();
    void decodesCharacterReferences_data();
    void decodesCharacterReferences();
};

namespace {

// MyBB 1.8: the thread's first of two pages, and its last page.
const char mybbFirstPage[] = R"(<div class="float_left">
		<!-- start: multipage -->
<div class="pagination">
<span class="pages">Pages (2):</span>
<!-- start: multipage_page_current -->
 <span class="pagination_current">1</span>
<!-- end: multipage_page_current --><!-- start: multipage_page -->
<a href="showthread.php?tid=1&amp;page=2" class="pagination_page">2</a>
<!-- end: multipage_page --><!-- start: multipage_nextpage -->
<a href="showthread.php?tid=1&amp;page=2" class="pagination_next">Next &raquo;</a>
<!-- end: multipage_nextpage -->
</div>)";

// Both links on this page lead back to page 1. A finder that took just any link inside the
// pagination would walk backwards from here.
const char mybbLastPage[] = R"(<div class="pagination">
<span class="pages">Pages (2):</span>
<!-- start: multipage_prevpage -->
<a href="showthread.php?tid=1" class="pagination_previous">&laquo; Previous</a>
<!-- end: multipage_prevpage --><!-- start: multipage_page -->
<a href="showthread.php?tid=1" class="pagination_page">1</a>
<!-- end: multipage_page --><!-- start: multipage_page_current -->
 <span class="pagination_current">2</span>
<!-- end: multipage_page_current -->
</div>)";

// NodeBB 4.10: a <link rel="next"> in the head, and a pagination inside
// <noscript> whose "Next Page" on the last page points at the page itself.
const char nodebbFirstPage[] = R"(<link rel="alternate" type="application/activity+json" href="http://127.0.0.41/post/2" />
	<link rel="next" href="http://127.0.0.41/topic/2/test-topic?lang&#x3D;en-GB&amp;page&#x3D;2" />
<script>
var config = JSON.parse('{"relative_path":"","pagination":{"rel":[{"rel":"next","href":"/x"}]}}');
</script>
<noscript><nav component="pagination" class="pagination-container mt-3" aria-label="Pagination">
<li class="page-item next ">
<a class="page-link rounded fw-secondary px-3 border-0" href="?lang=en-GB&page=2" data-page="2" aria-label="Next Page"> <i class="fa fa-chevron-right"></i></a>
</li></nav></noscript>)";

// The "Next Page" link resolves to ?page=2&lang=en-GB, while the row that uses this page gives its
// own address as ?page=2. Comparing the two as whole strings would not show that they are the same
// page.
const char nodebbLastPage[] = R"(<link rel="up" href="http://127.0.0.41/category/2/test-board" />
	<link rel="prev" href="http://127.0.0.41/topic/2/test-topic?page&#x3D;1&amp;lang&#x3D;en-GB" />
<noscript><nav component="pagination" class="pagination-container mt-3" aria-label="Pagination">
<li class="page-item previous ">
<a class="page-link rounded fw-secondary px-3 border-0" href="?page=1&lang=en-GB" data-page="1" aria-label="Previous Page"><i class="fa fa-chevron-left"></i> </a>
</li>
<li class="page-item next  opacity-50 pe-none">
<a class="page-link rounded fw-secondary px-3 border-0" href="?page=2&lang=en-GB" data-page="2" aria-label="Next Page"> <i class="fa fa-chevron-right"></i></a>
</li></nav></noscript>)";

// phpBB 3.3 (prosilver): rel="next" on the pagination's arrow.
const char phpbbPage[] = R"(<div class="pagination">3 posts &bull; Page <strong>1</strong> of <strong>2</strong>
<ul><li class="active"><span>1</span></li>
<li><a class="button" href="./viewtopic.php?t=5&amp;start=10" role="button">2</a></li>
<li class="arrow next"><a class="button button-icon-only" href="./viewtopic.php?t=5&amp;start=10" rel="next" role="button"><i class="icon fa-chevron-right fa-fw" aria-hidden="true"></i><span class="sr-only">Next</span></a></li>
</ul></div>)";

// phpBB 3.0: a "Next topic" link before the pagination's plain "Next".
const char phpbbOldPage[] = R"(<a href="./viewtopic.php?f=2&amp;t=5&amp;view=previous">Previous topic</a> | <a href="./viewtopic.php?f=2&amp;t=5&amp;view=next">Next topic</a>
<div class="pagination">Page <strong>1</strong> of <strong>2</strong> &bull; <span><strong>1</strong><span class="page-sep">, </span><a href="./viewtopic.php?f=2&amp;t=5&amp;start=10">2</a></span>
 <a href="./viewtopic.php?f=2&amp;t=5&amp;start=10">Next</a></div>)";

// SMF 2: the head names the next page; the page links are bare numbers.
const char smfPage[] = R"(<link rel="help" href="http://forum.example/index.php?action=help" />
	<link rel="prev" href="http://forum.example/index.php?topic=12.0;prev_next=prev" />
	<link rel="next" href="http://forum.example/index.php?topic=12.15" />
<div class="pagelinks floatleft">Pages: [<strong>1</strong>] <a class="navPages" href="http://forum.example/index.php?topic=12.15">2</a></div>
<a href="http://forum.example/index.php?topic=12.0;prev_next=next#new">next topic</a>)";

// vBulletin 3: a <base> in the head and a "Next Page" title on "&gt;".
const char vbulletin3Page[] = R"(<base href="http://forum.example/forum/" />
<td class="alt1"><span class="smallfont" title="Showing results 1 to 10 of 30"><strong>1</strong></span></td>
<td class="alt1"><a class="smallfont" href="showthread.php?t=5&amp;page=2" title="Show results 11 to 20 of 30">2</a></td>
<td class="alt1"><a class="smallfont" href="showthread.php?t=5&amp;page=2" title="Next Page - Results 11 to 20 of 30">&gt;</a></td>)";

// vBulletin 4: rel="next" on the arrow's link, with friendly addresses.
const char vbulletin4Page[] = R"(<span class="selected"><a href="javascript://" title="Results 1 to 10 of 30">1</a></span>
<span><a href="showthread.php?5-Test-topic/page2" title="Show results 11 to 20 of 30">2</a></span>
<span class="prev_next"><a rel="next" href="showthread.php?5-Test-topic/page2" title="Next Page - Results 11 to 20 of 30"><img src="images/pagination/next-right.png" alt="Next" /></a></span>)";

// MyBB 1.8 on a board with more than one page of topics: its breadcrumb
// holds the board's own pagination, with the same class as the thread's.
const char mybbBreadcrumb[] = R"(<img src="images/arrow_down.png" alt="v" class="pagination_breadcrumb_link" id="breadcrumb_multipage" /><!-- start: multipage_breadcrumb -->
<div id="breadcrumb_multipage_popup" class="pagination pagination_breadcrumb" style="display: none;">
<a href="forumdisplay.php?fid=2" class="pagination_current">1</a>
<a href="forumdisplay.php?fid=2&amp;page=2" class="pagination_page">2</a>
<a href="forumdisplay.php?fid=2&amp;page=2" class="pagination_next">Next &raquo;</a>
</div>)";

} // namespace

// A row gives the address the page was fetched from, its markup and the address expected back. An
// empty result stands for a thread that ends on this page.
void TestNextPage::findsTheNextPage_data()
{
    QTest::addColumn<QString>("pageAddress");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("next");

    // The relative link keeps the directory of the page address and replaces its file name and
    // query. Its &amp; has to become & first, or the parameter would be called "amp;page".
    QTest::newRow("MyBB, first page") << "http://127.0.0.40/showthread.php?tid=1" << QByteArray(mybbFirstPage)
                                      << "http://127.0.0.40/showthread.php?tid=1&page=2";
    // The page a post's own address shows; its fragment is never sent.
    QTest::newRow("MyBB, page of a post") << "http://127.0.0.40/showthread.php?tid=1&pid=7#pid7"
                                          << QByteArray(mybbFirstPage)
                                          << "http://127.0.0.40/showthread.php?tid=1&page=2";
    QTest::newRow("MyBB, last page") << "http://127.0.0.40/showthread.php?tid=1&page=2" << QByteArray(mybbLastPage)
                                     << "";
    // The one pagination here belongs to the board, and its pagination_next link leads to
    // forumdisplay.php?fid=2&page=2. Taking it would count a list of topics as the thread's second
    // page, so the link's class alone cannot decide.
    QTest::newRow("MyBB, one page on a board of several") << "http://127.0.0.40/showthread.php?tid=35"
                                                          << QByteArray(mybbBreadcrumb) << "";
    // The board's pagination stands before the thread's. The finder has to pass over the first
    // pagination_next link and still accept the second.
    QTest::newRow("MyBB, two pages on a board of several")
        << "http://127.0.0.40/showthread.php?tid=1" << QByteArray(mybbBreadcrumb) + QByteArray(mybbFirstPage)
        << "http://127.0.0.40/showthread.php?tid=1&page=2";
    // In the head link &#x3D; stands for = and &amp; for &, which gives lang=en-GB&page=2. The
    // script after it also contains "rel":"next", with /x as its address, and must not be read as
    // a link.
    QTest::newRow("NodeBB, first page") << "http://127.0.0.41/topic/2/test-topic" << QByteArray(nodebbFirstPage)
                                        << "http://127.0.0.41/topic/2/test-topic?lang=en-GB&page=2";
    QTest::newRow("NodeBB, last page") << "http://127.0.0.41/topic/2/test-topic?page=2" << QByteArray(nodebbLastPage)
                                       << "";
    QTest::newRow("phpBB 3.3") << "http://forum.example/viewtopic.php?t=5" << QByteArray(phpbbPage)
                               << "http://forum.example/viewtopic.php?t=5&start=10";
    // The wanted link has no rel, class or title of its own. Matching any text that starts with
    // "Next" would return the earlier link with view=next, which leads to another thread.
    QTest::newRow("phpBB 3.0, not the next topic")
        << "http://forum.example/viewtopic.php?f=2&t=5" << QByteArray(phpbbOldPage)
        << "http://forum.example/viewtopic.php?f=2&t=5&start=10";
    QTest::newRow("SMF, not the next topic") << "http://forum.example/index.php?topic=12.0" << QByteArray(smfPage)
                                             << "http://forum.example/index.php?topic=12.15";
    // The visible text of the wanted link is a bare > sign, so its title is what names it. The
    // title goes on after "Next Page" with the range of results, so a test for the exact title
    // would miss it.
    QTest::newRow("vBulletin 3, against its base") << "http://forum.example/forum/showthread.php?t=5"
                                                   << QByteArray(vbulletin3Page)
                                                   << "http://forum.example/forum/showthread.php?t=5&page=2";
    // The page number follows the question mark, so "5-Test-topic/page2" is a query with a slash
    // in it. It replaces the old query as a whole; the slash does not start a new path.
    QTest::newRow("vBulletin 4") << "http://forum.example/showthread.php?5-Test-topic"
                                 << QByteArray(vbulletin4Page)
                                 << "http://forum.example/showthread.php?5-Test-topic/page2";

    // The address keeps the text the watch list holds before its path, so
    // the probe goes to the same place: no scheme, an https port.
    QTest::newRow("address without scheme") << "127.0.0.1/thread/1" << QByteArray(R"(<a rel="next" href="?page=2">)")
                                            << "127.0.0.1/thread/1?page=2";
    // rel=next has no quotes here, which HTML allows. The host is matched without regard to case,
    // and the result keeps the spelling of the page address.
    QTest::newRow("https with its port") << "https://Forum.Example:8443/t/1"
                                         << QByteArray(R"(<link rel=next href="https://forum.example:8443/t/1?p=2">)")
                                         << "https://Forum.Example:8443/t/1?p=2";
    // Another site, scheme or port is never fetched as the thread's page.
    QTest::newRow("another host") << "http://forum.example/t/1"
                                  << QByteArray(R"(<link rel="next" href="http://elsewhere.example/t/1?p=2">)") << "";
    QTest::newRow("another port") << "https://forum.example/t/1"
                                  << QByteArray(R"(<link rel="next" href="https://forum.example:444/t/1?p=2">)") << "";
    QTest::newRow("https to http") << "https://forum.example/t/1"
                                   << QByteArray(R"(<link rel="next" href="http://forum.example/t/1?p=2">)") << "";
    // The script address ends in a round bracket followed by a quote, which would close a plain
    // raw string early. The ~ delimiter prevents that.
    QTest::newRow("script address") << "http://forum.example/t/1"
                                    << QByteArray(R"~(<a rel="next" href="javascript:next()">)~") << "";
    // #top resolves to the page plus a fragment, and /t/1?p=2 to the page itself. Following either
    // would fetch the same page again.
    QTest::newRow("link to the page itself") << "http://forum.example/t/1?p=2"
                                             << QByteArray(R"(<a rel="next" href="#top"><a rel="next" href="/t/1?p=2">)")
                                             << "";
    // rel="next" anywhere beats a pagination link before it.
    QTest::newRow("rel beats an earlier class")
        << "http://forum.example/t/1"
        << QByteArray(R"(<a class="next" href="/t/1?p=9">Next</a><link rel="prev next" href="/t/1?p=2">)")
        << "http://forum.example/t/1?p=2";
    QTest::newRow("comment, script and style are not links")
        << "http://forum.example/t/1"
        << QByteArray(R"(<!-- <link rel="next" href="/a"> --><script>var s = '<a rel="next" href="/b">';</script>)"
                      R"(<style>a[rel="next" href="/c"] {}</style>)")
        << "";
    // A quoted > does not end a tag, and a < followed by a space does not open one. If the link's
    // tag ended inside title='>', its rel and href would be lost and the result would be empty.
    QTest::newRow("quoted > and a lone <")
        << "http://forum.example/t/1"
        << QByteArray(R"(<p title="a > b">1 < 2 <a title='>' rel="next" href="/t/1?p=2">)")
        << "http://forum.example/t/1?p=2";
    QTest::newRow("no links") << "http://forum.example/t/1" << QByteArray("<html><body>One page only.</body></html>")
                              << "";
    // The filler alone has maxTagBytes characters, so the first tag passes the limit before its
    // href. It has to be dropped and the scan has to go on after it: p=2 of the second link is
    // expected, not p=3.
    QTest::newRow("tag past the limit")
        << "http://forum.example/t/1"
        << ("<a rel=\"next\" title=\"" + QByteArray(NextPageFinder::maxTagBytes, 'x') + "\" href=\"/t/1?p=3\">"
            + "<a rel=\"next\" href=\"/t/1?p=2\">")
        << "http://forum.example/t/1?p=2";
}

void TestNextPage::findsTheNextPage()
{
    QFETCH(QString, pageAddress);
    QFETCH(QByteArray, page);
    QFETCH(QString, next);

    QCOMPARE(nextPageAddress(page, pageAddress), next);
    // The same whatever pieces the page arrives in.
    for (const qsizetype piece : {1, 2, 7, 64}) {
        // A new finder for each size keeps the result of one pass out of the next. Pieces of one
        // byte put a break inside every tag, reference and quoted value, so the finder has to
        // carry its state from one feed to the next.
        NextPageFinder finder;
        finder.reset(pageAddress);
        // The last slice is cut to what is left, as sliced must not reach past the end: 10 bytes
        // in pieces of 7 go in as 7 and 3.
        for (qsizetype at = 0; at < page.size(); at += piece)
            finder.feed(QByteArrayView(page).sliced(at, qMin(piece, page.size() - at)));
        // No call marks the end of the page, so the result has to be ready after the last feed.
        QCOMPARE(finder.nextPageAddress(), next);
    }
}

void TestNextPage::decodesCharacterReferences_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("named") << QByteArray("a&amp;b&lt;&gt;&quot;&apos;") << "a&b<>\"'";
    // 0x3D and 61 are the same character, the equals sign. The x and the digits of a hexadecimal
    // reference may be in either case.
    QTest::newRow("numeric") << QByteArray("page&#x3D;2&#61;&#X3d;") << "page=2==";
    // &copy; stays as it is although HTML defines it, so the decoder knows a limited set of names.
    // A reference without its semicolon is not decoded either.
    QTest::newRow("unknown and unfinished stay") << QByteArray("&copy;&bogus &amp") << "&copy;&bogus &amp";
    // Zero, the surrogate 0xD800 and 1114112, one past the last code point 0x10FFFF, stand for no
    // character. Their source text is kept rather than dropped.
    QTest::newRow("no code point") << QByteArray("&#0;&#xD800;&#1114112;") << "&#0;&#xD800;&#1114112;";
    // The bytes c3 a9 are one character in UTF-8 and have to stay one on both sides of the
    // reference. &raquo; gives U+00BB, the sign MyBB puts after "Next".
    QTest::newRow("UTF-8 around") << QByteArray("\xc3\xa9&raquo;\xc3\xa9") << QString::fromUtf8("\xc3\xa9\xc2\xbb\xc3\xa9");
}

void TestNextPage::decodesCharacterReferences()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeHtmlText(text), decoded);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QUORVANT_TEST_GUILESS_MAIN(TestNextPage)
#include "test_next_page.moc"
