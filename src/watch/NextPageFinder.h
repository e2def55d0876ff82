#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Finds, in a thread's page as it arrives, the link to the thread's next
// page, so that a thread that runs onto more pages is measured with them.
//
// What counts, strongest first (the first of the strongest kind wins):
// 1. a <link> or <a> whose rel holds "next" (phpBB, SMF, vBulletin 4,
//    NodeBB, and any page written for search engines);
// 2. an <a> whose class names the next page ("pagination_next" on MyBB,
//    "next"...), whose title starts with "Next Page" (vBulletin 3) or whose
//    own text is "Next" with at most an arrow after it (older phpBB); never
//    "Next topic" or "Next thread", never a link back to the page itself, and
//    only on the page's own path (MyBB's breadcrumb shows the board's pages
//    with the same class).
// A <base href> counts for resolving. Comments, scripts and styles are
// skipped. Only what a decision needs is kept: one tag (up to maxTagBytes),
// the text of one link and the best href so far.
class NextPageFinder
{
public:
    static constexpr qsizetype maxTagBytes = 8 * 1024;

    // A new page, fetched from pageAddress; links are resolved against it.
    void reset(const QString &pageAddress = {});
    void feed(QByteArrayView bytes);
    // Nothing later can change the answer: a rel="next" link was found.
    bool settled() const { return m_strength == Strength::Rel; }

    // The next page's address (see followingPageAddress), empty when the
    // page has none.
    QString nextPageAddress() const { return m_next; }

private:
    enum class Strength { None, Pagination, Rel };
    enum class Mode { Text, Tag, Comment, RawText };

    void examineTag(QByteArrayView tag);
    void offer(Strength strength, const QString &href);
    bool isAnchorTextNext() const;
    void endAnchor();

    Mode m_mode = Mode::Text;
    QByteArray m_tag;
    bool m_tagTruncated = false;
    char m_quote = 0;
    // The end of a comment ("-->") or of a script or style ("</script").
    QByteArray m_closer;
    qsizetype m_closerMatched = 0;

    QString m_pageAddress;
    Strength m_strength = Strength::None;
    QString m_next;
    QString m_base;
    // The <a> being read, whose text may make it the next page's link.
    bool m_inAnchor = false;
    QString m_anchorHref;
    QByteArray m_anchorText;
};

// The whole page at once.
QString nextPageAddress(QByteArrayView page, const QString &pageAddress);

// HTML character references in an attribute value or a text: &amp; &lt; &gt;
// &quot; &apos; &nbsp; &raquo; &rsaquo; and numeric ones; others stay as they are.
QString decodeHtmlText(QByteArrayView text);

// href, as written on the page fetched from pageAddress (against base when
// the page has one), as an address the probe fetches: on the page's own
// scheme, host and port only, written with pageAddress's scheme and host
// text so that the same port and cookies apply, without a fragment; empty
// otherwise, and for a link back to the page itself.
QString followingPageAddress(const QString &pageAddress, const QString &base, const QString &href);
