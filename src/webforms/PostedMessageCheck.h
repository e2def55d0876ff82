#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <functional>

// What the posted-message check looks for: the words of the message as the
// user typed it, before any conversion, so that a forum showing a rendered
// link ("see example.com/x") or shortening a long address still counts.
// Only the first line that holds words is used (at most a dozen words): a
// forum's own markup (lists, quotes, a "Quote:" header) is least likely
// there. An address or e-mail address and a tag the user typed (BBCode or
// HTML) stand for a gap of a few words, since the forum may show them
// shortened, rendered or not at all. Words are runs of letters, marks and
// digits, compared without regard to letter case; everything else
// (punctuation, markup characters, white space) only separates them.
class PostedMessageWords
{
public:
    PostedMessageWords() = default;
    static PostedMessageWords fromTypedMessage(const QString &typedMessage);

    // No words at all (an empty message): every page shows it.
    bool isEmpty() const { return m_items.isEmpty(); }
    // True when the text shows the words in order, each gap filled by at
    // most its number of other words (or by any number).
    enum class Gaps { Bounded, AnyLength };
    bool shownIn(QStringView text, Gaps gaps = Gaps::Bounded) const;
    // The words, a gap written "…N" (for tests and diagnostics).
    QString describe() const;

private:
    struct Item {
        QString word; // case-folded; empty for a gap
        int gap = 0;  // words a gap may stand for
    };
    QList<Item> m_items;
};

// A page as the posted-message check reads it: the text it shows outside any
// form control (markup removed, entities decoded, hidden parts left out), and
// the texts its controls hold (text areas, text inputs, editing surfaces).
struct ShownPage {
    QString visibleText;
    QStringList heldTexts;
};

// The page shows the posted message: its visible text shows the words, and
// no control holds them (a preview, or a refused post showing the form
// again, still holds the message in its form: that is not a post yet).
bool pageShowsPostedMessage(const PostedMessageWords &words, const ShownPage &page);

// Pages of the same site: scheme, host and port (the default port of the
// scheme when none is written) are the same.
bool sameSite(const QUrl &a, const QUrl &b);

// The posted-message check: after an insertion, the next four completed
// downloads of the main browser are examined, and the first page of the
// forum's site that shows the message (see pageShowsPostedMessage) runs
// "Watch This Post" and ends the checks.
//
// Reading a page is asynchronous, so each download that is to be examined
// gets a check id; its page may arrive later, and out of order. The counters
// move at once as if the page did not show the message; when a page does,
// the checks of later downloads of the same arming are dropped and the
// counter goes to 0, exactly as if the downloads had been examined one by one
// as they completed. Pages are judged in the order of their downloads.
class PostedMessageCheck
{
public:
    explicit PostedMessageCheck(std::function<void()> watchThisPost);

    const QString &pendingPostText() const { return m_pendingPostText; }
    int pendingPostChecks() const { return m_pendingPostChecks; }

    const PostedMessageWords &words() const { return m_words; }
    const QUrl &site() const { return m_site; }

    // After an insertion that found the message box: the converted text
    // written into the page, the message as the user typed it (whose words
    // are looked for), the page it was written into (only pages of that
    // site are examined) and four checks.
    void arm(const QString &insertedText, const QString &typedMessage, const QUrl &insertedInto);
    // Four checks again, the words kept (a watched thread opened again);
    // `site`, when given, is the thread's page.
    void rearm(const QUrl &site = {});

    // A download of the main browser completed, showing `shown`. Returns the
    // id of the check whose page the caller reads and hands to pageRead, or
    // 0 when this download is not examined: no checks left, or a page of
    // another site, which uses up its check all the same.
    quint64 downloadCompleted(const QUrl &shown);

    // The page of check `check` (ok false: there was no document to read,
    // which shows nothing). Ids that are no longer waited for are ignored.
    void pageRead(quint64 check, bool ok, const ShownPage &page = {});

    // Checks whose page has not been judged yet.
    int checksInFlight() const { return int(m_inFlight.size()); }

private:
    struct InFlight {
        quint64 id = 0;
        quint64 arming = 0;
        PostedMessageWords words;
        bool read = false;
        bool shows = false;
    };

    void judgeReadChecks();

    std::function<void()> m_watchThisPost;
    QString m_pendingPostText;
    PostedMessageWords m_words;
    QUrl m_site;
    int m_pendingPostChecks = 0;
    quint64 m_arming = 0; // counts the armings, to tell them apart
    quint64 m_lastId = 0;
    QList<InFlight> m_inFlight; // in download order
};
