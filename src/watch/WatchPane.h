#pragma once

#include "watch/WatchListFiles.h"
#include "watch/ReplyChecker.h"
#include "watch/WidgetWatchLists.h"
#include "watch/WatchedLogins.h"

#include "kit/widgets/PacedUpdate.h"
#include "kit/widgets/SaveReporter.h"
#include "kit/widgets/StatusPanel.h"

#include <QFrame>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class CertificateExceptions;
class CurrentPage;
class ListFilter;
class PageSizeProbe;
class QListWidget;
class QNetworkCookieJar;
class QListWidgetItem;
class QPushButton;
class QShortcut;
class QTabBar;
class QWidget;

// The "Your Posts" pane of the main window (Frame3): the watch list with its
// hidden sizes, "Watch This Post", "Remove Watch", the view switch of
// TabStrip1 and "Check for new replies". It builds and drives its controls.
// Its two probes ("Watch This Post" and the reply checker) run independently
// of each other.
class WatchPane : public QFrame
{
    Q_OBJECT
public:
    // The captions of TabStrip1's two views.
    static const QString showAllCaption;
    static const QString newRepliesCaption;

    explicit WatchPane(quint16 remotePort = 80, QWidget *parent = nullptr);

    // The page "Watch This Post" watches and a double-clicked entry opens in;
    // none until it is set.
    void setCurrentPage(CurrentPage *page);

    // The window's layout, in pixels: where the pane's top stands, its
    // height and the heights of its two lists.
    void layOut(int top, int height, int postsHeight, int newRepliesHeight);

    // The two views of TabStrip1, as a click on their tabs.
    void showAllPosts();
    void showNewReplies();
    // Tools › "Check Replies": "New Replies " shown and its "Check for new
    // replies" clicked (a run under way is stopped, as the button does).
    void pressCheckReplies();
    // The tray's "Check now": a run under way is left to finish.
    void checkRepliesNow();

    // Start-up: fills lstPosts and lstSizes from posts.txt and sizes.txt. The
    // result names any file that exists but could not be read; the caller
    // tells the user, and saveWatchList() then leaves both files alone.
    WatchListFileContents loadWatchList();
    // Writes both files, both or neither: at shutdown and, once the lists
    // were loaded, after every change of the watch list. Returns an empty
    // string on success, otherwise why nothing was written; a failed write is
    // also shown to the user (once, then in the status bar while it lasts;
    // at shutdown, when the status bar goes with the window, in a box again).
    enum class SaveMoment { AfterChange, Shutdown };
    QString saveWatchList(SaveMoment moment = SaveMoment::AfterChange);

    // The threads New Replies lists that the user has not opened or watched
    // again since: kept in newreplies.txt from one start to the next.
    const QStringList &keptNewReplies() const { return m_keptNewReplies; }

    bool isWatched(const QString &address) const;
    int watchIndexOf(const QString &address) const;

    // Both probes send the cookies the browser would send (see PageSizeProbe).
    void setCookieJar(QNetworkCookieJar *jar);
    // Both probes accept the certificates the user trusted in the browser.
    void setCertificateExceptions(const CertificateExceptions *exceptions);

    WatchLists &lists() { return *m_lists; }
    const WatchedLogins &watchedLogins() const { return m_logins; }
    PageSizeProbe *sizeProbe() const { return m_sizeProbe; }
    ReplyChecker *replyChecker() const { return m_replyChecker; }

public Q_SLOTS:
    // "Watch This Post": watches the page shown in the browser, or measures it
    // again when it is already watched. Also run by the posted-message check.
    void cmdAddClick();
    // "Remove Watch": removes the selected post (lstNew is left as it is).
    void cmdDelClick();
    // "Check for new replies" starts a run; while one is going the button
    // reads "Stop checking" and ends it.
    void cmdRepliesClick();
    void startReplyCheck();
    void stopReplyCheck();
    // Selects a tab of TabStrip1 and shows its view, as a click does.
    void selectView(int tabIndex);

Q_SIGNALS:
    // For one of the main window's status bar panels.
    void statusText(StatusPanel panel, const QString &text);
    // A watched post is about to be opened from the list: the posted-message
    // check may look at the next pages again.
    void watchedPostOpened(const QString &address);
    // keptNewReplies() changed (count: how many it holds now).
    void keptNewRepliesChanged(int count);

private:
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdReplies = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QListWidget *lstPosts = nullptr;
    QListWidget *lstNew = nullptr;
    QListWidget *lstSizes = nullptr; // never visible
    // The watch list's filter box, count and "A-Z" switch: a view only,
    // lstPosts keeps the order of the files.
    ListFilter *postsFilter = nullptr;

    void buildControls();
    void applyView(int tabIndex);
    void saveAfterChange();
    // The posts and their sizes as the files get them.
    std::pair<QStringList, QStringList> listsAsSaved() const;
    void showStatus(StatusPanel panel, const QString &text);
    void onSizeProbeFailed(const QString &message);
    void showRunState(bool running);
    void showCheckFailures(const QList<ReplyCheckFailure> &failures);
    void listNewReply(const QString &address);
    void listLoginNeeded(const QString &address);
    // The address an entry of lstPosts or lstNew stands for.
    QString entryAddress(const QListWidgetItem *item) const;
    void showWaitingNewReplies();
    void loadKeptNewReplies(WatchListFileContents &contents);
    void forgetNewReply(const QString &address);
    void saveKeptNewReplies();
    void onSizeMeasured(qint32 size);
    void showEntryAddress(QListWidgetItem *item);
    void openEntry(QListWidgetItem *item);

    CurrentPage *m_page = nullptr;
    // Made once the list boxes it reads exist.
    std::optional<WidgetWatchLists> m_lists;
    PageSizeProbe *m_sizeProbe = nullptr;
    ReplyChecker *m_replyChecker = nullptr;
    QShortcut *m_stopShortcut = nullptr;
    // The "Watch This Post" request in flight: where its size goes.
    int m_probeTarget = -1;
    QString m_probeAddress;
    // The request's post was added by it: a first measurement that fails
    // takes it off the list again.
    bool m_probeAddedPost = false;
    bool m_loaded = false;
    bool m_saveBlocked = false;
    // A check run stored the first size of a post: saved when the run ends.
    bool m_runStoredSizes = false;
    // New replies are shown at once, then at most every 50 ms while a run
    // finds more, and all of them by the time it ends.
    QStringList m_newRepliesWaiting;
    PacedUpdate m_newRepliesShown{std::chrono::milliseconds(50), [this] { showWaitingNewReplies(); }};
    QList<FileFailure> m_loadProblems;
    // posts.txt and sizes.txt are written back with the byte-order mark and
    // line ends they were read with.
    WatchListStyles m_fileStyles;
    // What the files hold since this run's last save: a save that only adds
    // entries at the end adds them to the files in place.
    WrittenWatchLists m_written;
    QStringList m_keptNewReplies;
    // newreplies.txt could not be read: it is left as it is.
    bool m_keptBlocked = false;
    WatchedLogins m_logins;
    // lstNew's entries that say more than their address, by their text.
    QHash<QString, QString> m_noticeAddresses;
    SaveReporter m_saveReporter{[this](const QString &text) { showStatus(StatusPanel::Status, text); }};
};
