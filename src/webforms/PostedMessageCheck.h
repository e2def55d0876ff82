#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// What the posted-message check looks for: the inserted text up to, not
// including, the earliest of its first CR LF, first CR, first LF and first
// "<", each counting only when its first occurrence is not the very first
// character. The whole text when none counts; empty for an empty text.
QString postedMessageSnippet(const QString &pendingPostText);

// The text a page is searched in: the body's outerHTML, CR LF, its innerHTML.
QString postedMessagePage(const QString &outerHtml, const QString &innerHtml);

// True when the page holds the snippet, letter case ignored. An empty snippet
// is in every page. The page is the browser's serialisation of the document,
// where a forum showing "Tom & Jerry" appears as "Tom &amp; Jerry", so the
// snippet is also looked for in that escaped form.
bool pageShowsSnippet(QStringView page, const QString &snippet);

// The same answer as pageShowsSnippet(postedMessagePage(outerHtml,
// innerHtml), snippet) without joining the two: innerHtml may lie inside
// outerHtml (the browser writes the body's outerHTML as its start tag, its
// innerHTML and its end tag), so a page is handed over and searched once.
// Only text across the CR LF that joins the two is searched apart.
bool bodyShowsSnippet(QStringView outerHtml, QStringView innerHtml, const QString &snippet);

// The posted-message check: after an insertion, the next four completed
// downloads of the main browser are examined, and the first page that shows
// the beginning of the inserted message runs "Watch This Post" and ends the
// checks.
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

    // After an insertion that found the message box: the text to look for
    // and four checks.
    void arm(const QString &insertedText);
    // Four checks again, the text kept (a watched thread opened again).
    void rearm();

    // A download of the main browser completed. Returns the id of the check
    // whose page the caller reads and hands to pageRead, or 0 when this
    // download is not examined.
    quint64 downloadCompleted();

    // The page of check `check` (ok false: there was no document to read,
    // which shows nothing). Ids that are no longer waited for are ignored.
    void pageRead(quint64 check, bool ok, QStringView page);
    // The same for the page made of a body's outerHTML and innerHTML (see
    // bodyShowsSnippet).
    void bodyRead(quint64 check, QStringView outerHtml, QStringView innerHtml);

    // Checks whose page has not been judged yet.
    int checksInFlight() const { return int(m_inFlight.size()); }

private:
    struct InFlight {
        quint64 id = 0;
        quint64 arming = 0;
        QString snippet;
        bool read = false;
        bool shows = false;
    };

    void judge(quint64 check, const std::function<bool(const QString &snippet)> &shows);
    void judgeReadChecks();

    std::function<void()> m_watchThisPost;
    QString m_pendingPostText;
    int m_pendingPostChecks = 0;
    quint64 m_arming = 0; // counts the armings, to tell them apart
    quint64 m_lastId = 0;
    QList<InFlight> m_inFlight; // in download order
};
