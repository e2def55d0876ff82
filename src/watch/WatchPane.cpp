#include "watch/WatchPane.h"

#include "watch/PageSizeProbe.h"
#include "watch/ReplyChecker.h"
#include "watch/WatchListRules.h"
#include "watch/WatchPaneDesign.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include "kit/widgets/Controls.h"
#include "kit/widgets/CurrentPage.h"
#include "kit/widgets/ListFilter.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include <utility>

namespace {

const char checkCaption[] = "Check for new replies";
const char stopCaption[] = "Stop checking";

} // namespace

const QString WatchPane::showAllCaption = QStringLiteral("Show All");
const QString WatchPane::newRepliesCaption = QStringLiteral("New Replies ");

WatchPane::WatchPane(quint16 remotePort, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame3"));
    buildControls();
    m_lists.emplace(lstPosts, lstSizes);
    m_sizeProbe = new PageSizeProbe(remotePort, this);
    m_replyChecker = new ReplyChecker(*m_lists, remotePort, this);
    m_replyChecker->setWatchedLogins(&m_logins);

    connect(cmdAdd, &QPushButton::clicked, this, &WatchPane::cmdAddClick);
    connect(cmdDel, &QPushButton::clicked, this, &WatchPane::cmdDelClick);
    connect(cmdReplies, &QPushButton::clicked, this, &WatchPane::cmdRepliesClick);
    // Esc ends a running check from anywhere in the window, whichever pane
    // is shown.
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window());
    m_stopShortcut->setContext(Qt::WindowShortcut);
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, this, &WatchPane::stopReplyCheck);
    connect(TabStrip1, &QTabBar::currentChanged, this, &WatchPane::applyView);
    // A click on the tab already selected shows its view again, like any click.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, &WatchPane::applyView);

    for (QListWidget *list : {lstPosts, lstNew}) {
        connect(list, &QListWidget::itemClicked, this, &WatchPane::showEntryAddress);
        connect(list, &QListWidget::itemDoubleClicked, this, &WatchPane::openEntry);
    }

    for (PageSizeProbe *probe : {m_sizeProbe, m_replyChecker->probe()}) {
        connect(probe, &PageSizeProbe::stageChanged, this,
                [this](const QString &text) { showStatus(StatusPanel::Details, text); });
        connect(probe, &PageSizeProbe::progressChanged, this,
                [this](const QString &text) { showStatus(StatusPanel::Progress, text); });
        // A request that ended leaves no stage behind ("Receiving response"
        // while panel 1 says the run has finished).
        connect(probe, &PageSizeProbe::failed, this, [this] { showStatus(StatusPanel::Details, QString()); });
    }
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, [this](bool running) {
        if (!running)
            showStatus(StatusPanel::Details, QString());
    });
    // A check run lists its failures once at the end instead.
    connect(m_sizeProbe, &PageSizeProbe::failed, this, &WatchPane::onSizeProbeFailed);
    connect(m_sizeProbe, &PageSizeProbe::completed, this, &WatchPane::onSizeMeasured);

    connect(m_replyChecker, &ReplyChecker::newRepliesCleared, this, [this] {
        m_newRepliesWaiting.clear();
        m_noticeAddresses.clear();
        lstNew->clear();
    });
    connect(m_replyChecker, &ReplyChecker::newReplyFound, this, &WatchPane::listNewReply);
    // What a run finds replaces what was kept; the file is written when the
    // run ends (stopped or not), so a crash in mid-run keeps the last list.
    connect(m_replyChecker, &ReplyChecker::newRepliesCleared, this, [this] { m_keptNewReplies.clear(); });
    connect(m_replyChecker, &ReplyChecker::newReplyFound, this, [this](const QString &address) {
        if (!m_keptNewReplies.contains(address))
            m_keptNewReplies.append(address);
    });
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, [this](bool running) {
        if (!running) {
            saveKeptNewReplies();
            Q_EMIT keptNewRepliesChanged(int(m_keptNewReplies.size()));
        }
    });
    connect(m_replyChecker, &ReplyChecker::loginNeeded, this, &WatchPane::listLoginNeeded);
    // Every reply found is listed by the time a run has ended.
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, [this](bool running) {
        if (!running)
            m_newRepliesShown.flush();
    });
    connect(m_replyChecker, &ReplyChecker::statusText, this,
            [this](const QString &text) { showStatus(StatusPanel::Status, text); });
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, &WatchPane::showRunState);
    // The first sizes a run measures are written once, when it ends, not
    // after each post: until then the files hold the placeholder, which the
    // next run would measure again, so a crash loses no entry.
    connect(m_replyChecker, &ReplyChecker::sizeStored, this, [this] { m_runStoredSizes = true; });
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, [this](bool running) {
        if (!running && std::exchange(m_runStoredSizes, false))
            saveAfterChange();
    });
    connect(m_replyChecker, &ReplyChecker::finished, this,
            [this](int, const QList<ReplyCheckFailure> &failures) { showCheckFailures(failures); });

    applyView(TabStrip1->currentIndex());
}

void WatchPane::buildControls()
{
    cmdAdd = makeButton(this, "cmdAdd", "Watch This Post", twipsRect(60, 120, 1680, 375), "Watch the current URL");
    cmdDel = makeButton(this, "cmdDel", "Remove Watch", twipsRect(1800, 120, 1695, 375));
    cmdReplies = makeButton(this, "cmdReplies", checkCaption, twipsRect(60, 120, 3435, 375));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(showAllCaption);
    TabStrip1->setTabData(0, QStringLiteral("all"));
    TabStrip1->addTab(newRepliesCaption);
    TabStrip1->setTabData(1, QStringLiteral("replies"));
    TabStrip1->setExpanding(false);
    TabStrip1->setGeometry(twipsRect(60, 1080, 3435, 420));

    lstPosts = makeList(this, "lstPosts", "Watched posts", twipsRect(60, WatchPaneDesign::listTop, 3435, 600));
    lstNew = makeList(this, "lstNew", "New replies", twipsRect(60, WatchPaneDesign::listTop, 3435, 600));
    lstSizes = makeList(this, "lstSizes", {}, QRect());
    lstSizes->setVisible(false);

    postsFilter = new ListFilter(lstPosts, {QStringLiteral("1 thread"), QStringLiteral("%1 threads")},
                                 QStringLiteral("Filter watched posts"),
                                 twipsRect(60, WatchPaneDesign::filterTop, 3435, WatchPaneDesign::filterHeight));
    postsFilter->setSorted(readSetting(SettingsKeys::settingsSection, SettingsKeys::sortWatchList,
                                       QStringLiteral("0"))
                           == QLatin1String("1"));
    connect(postsFilter, &ListFilter::sortedChanged, this, [](bool sorted) {
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::sortWatchList,
                     sorted ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void WatchPane::setCurrentPage(CurrentPage *page)
{
    m_page = page;
}

WatchListFileContents WatchPane::loadWatchList()
{
    WatchListFileContents contents = loadWatchListFiles();
    lstPosts->clear();
    lstSizes->clear();
    lstPosts->addItems(contents.posts);
    lstSizes->addItems(contents.sizes);
    m_saveBlocked = !contents.readable();
    m_loadProblems = contents.problems;
    m_fileStyles = contents.styles;
    m_logins = WatchedLogins::load();
    m_loaded = true;
    loadKeptNewReplies(contents);
    return contents;
}

void WatchPane::loadKeptNewReplies(WatchListFileContents &contents)
{
    lstNew->clear();
    m_noticeAddresses.clear();
    m_keptNewReplies.clear();
    const DataFileRead<QStringList> kept = loadNewRepliesFile();
    // Told at start-up with the other files, but the watch list is still
    // saved: only this file is left alone.
    m_keptBlocked = !kept.ok;
    if (!kept.ok)
        contents.problems.append(kept.failure);
    for (const QString &address : kept.contents) {
        // A thread no longer watched has no news to tell.
        if (isWatched(address) && !m_keptNewReplies.contains(address))
            m_keptNewReplies.append(address);
    }
    lstNew->addItems(m_keptNewReplies);
    Q_EMIT keptNewRepliesChanged(int(m_keptNewReplies.size()));
}

void WatchPane::forgetNewReply(const QString &address)
{
    if (m_keptNewReplies.removeAll(address) == 0)
        return;
    saveKeptNewReplies();
    Q_EMIT keptNewRepliesChanged(int(m_keptNewReplies.size()));
}

void WatchPane::saveKeptNewReplies()
{
    // In mid-run the list holds only what the run found so far: the run's
    // end writes it whole.
    if (!m_loaded || m_keptBlocked || m_replyChecker->isRunning())
        return;
    const FileResult saved = saveNewRepliesFile(m_keptNewReplies);
    // Only a help for the next start: a failure costs the list there, and
    // the status bar says so.
    if (!saved.ok)
        showStatus(StatusPanel::Status, QStringLiteral("New replies not kept: ") + saved.failure.text());
}

void WatchPane::saveAfterChange()
{
    // Written at every change, so a crash or a killed process loses nothing.
    // Only lists read from the files are written back (and saveWatchList
    // leaves files alone that could not be read).
    if (m_loaded)
        saveWatchList();
}

std::pair<QStringList, QStringList> WatchPane::listsAsSaved() const
{
    QStringList posts;
    QStringList sizes;
    posts.reserve(m_lists->postCount());
    sizes.reserve(m_lists->postCount());
    for (int i = 0; i < m_lists->postCount(); ++i)
        posts.append(m_lists->postAt(i));
    for (int i = 0; i < m_lists->sizeCount(); ++i)
        sizes.append(m_lists->sizeAt(i));
    pairSizesWithPosts(sizes, posts.size());
    return {posts, sizes};
}

QString WatchPane::saveWatchList(SaveMoment moment)
{
    // The two files belong together: when either could not be read, writing
    // the lists back would replace what is still on disk. The start-up has
    // told the user already.
    if (m_saveBlocked) {
        QString text = QStringLiteral("The watch list was not saved because it could not be read at start-up:");
        for (const FileFailure &problem : std::as_const(m_loadProblems))
            text += QLatin1Char('\n') + problem.text();
        return text;
    }
    const auto [posts, sizes] = listsAsSaved();
    const QString error = saveWatchListFiles(posts, sizes, m_fileStyles, m_written).failure.text();
    if (error.isEmpty()) {
        // Only a help for the check: when it cannot be written, the next
        // start goes by the sizes alone.
        m_logins.keepOnly(posts);
        m_logins.save();
    }
    // A failure is shown once, then kept in the status bar while it lasts.
    // At shutdown a lasting failure gets its box again: the status bar goes
    // with the window, and what the lists gained since is lost.
    m_saveReporter.saveEnded(
        window(), error,
        {QStringLiteral("Your watched posts could not be saved; the files keep what they held.\r\n\r\n") + error,
         QStringLiteral("Watched posts not saved: ") + error, QStringLiteral("Watched posts saved")},
        moment == SaveMoment::Shutdown);
    return error;
}

void WatchPane::setCertificateExceptions(const CertificateExceptions *exceptions)
{
    m_sizeProbe->setCertificateExceptions(exceptions);
    m_replyChecker->probe()->setCertificateExceptions(exceptions);
}

void WatchPane::setCookieJar(QNetworkCookieJar *jar)
{
    m_sizeProbe->setCookieJar(jar);
    m_replyChecker->probe()->setCookieJar(jar);
}

bool WatchPane::isWatched(const QString &address) const
{
    return ::isWatched(*m_lists, address);
}

int WatchPane::watchIndexOf(const QString &address) const
{
    return ::watchIndexOf(*m_lists, address);
}

void WatchPane::cmdAddClick()
{
    const QString address = m_page ? m_page->locationUrl() : QString();
    // A list the next start would refuse to read is never made: the post is
    // not added, and the user is told why.
    if (isStorableAddress(address) && !::isWatched(*m_lists, address)) {
        auto [posts, sizes] = listsAsSaved();
        posts.append(address);
        sizes.append(QString::fromLatin1(placeholderSize));
        const FileFailure tooLarge = watchListLimitProblem(posts, sizes, m_fileStyles);
        if (tooLarge.kind != FileFailureKind::None) {
            showMessageBox(window(),
                           QStringLiteral("This post was not added to your watched posts: with it, %1 would be too "
                                          "large (%2), and the next start would refuse to read it.\r\n\r\n"
                                          "Your watched posts are left as they are; remove some you no longer "
                                          "follow to watch new ones.")
                               .arg(tooLarge.file, tooLarge.reason));
            return;
        }
    }
    const int countBefore = m_lists->postCount();
    const int target = watchThisPost(*m_lists, address);
    if (target < 0)
        return;
    m_probeAddedPost = m_lists->postCount() != countBefore;
    if (m_probeAddedPost)
        saveAfterChange();
    m_probeTarget = target;
    m_probeAddress = address;
    m_sizeProbe->start(address);
}

void WatchPane::onSizeMeasured(qint32 size)
{
    if (storeWatchedSize(*m_lists, m_probeTarget, m_probeAddress, size) >= 0) {
        m_logins.record(m_probeAddress, m_sizeProbe->sentCookies());
        saveAfterChange();
        // Watched again: its replies so far are no longer news.
        forgetNewReply(m_probeAddress);
    }
    showStatus(StatusPanel::Details, QStringLiteral("Response completed"));
}

void WatchPane::cmdDelClick()
{
    QListWidget *list = lstPosts;
    const int row = list->currentRow();
    const QListWidgetItem *item = list->currentItem();
    if (row < 0 || !item || !item->isSelected())
        return;
    if (!askQuestion(this, QStringLiteral("Stop watching %1?").arg(item->text())))
        return;
    const QString address = item->text();
    m_lists->removeEntry(row);
    // No entry is selected afterwards, so a second click removes nothing.
    list->setCurrentRow(-1);
    list->clearSelection();
    saveAfterChange();
    if (!isWatched(address))
        forgetNewReply(address);
}

void WatchPane::cmdRepliesClick()
{
    if (m_replyChecker->isRunning())
        stopReplyCheck();
    else
        startReplyCheck();
}

void WatchPane::startReplyCheck()
{
    m_replyChecker->startReplyCheck();
}

void WatchPane::stopReplyCheck()
{
    m_replyChecker->stopReplyCheck();
}

void WatchPane::showRunState(bool running)
{
    cmdReplies->setText(QLatin1String(running ? stopCaption : checkCaption));
    m_stopShortcut->setEnabled(running);
}

void WatchPane::showCheckFailures(const QList<ReplyCheckFailure> &failures)
{
    if (failures.isEmpty())
        return;
    // One entry each in a list that scrolls: a run of a thousand failures
    // stays one box that fits the screen.
    QStringList entries;
    entries.reserve(failures.size());
    for (const ReplyCheckFailure &failure : failures)
        entries.append(failure.address + QStringLiteral(" - ") + failure.reason);
    showMessageBoxWithList(window(), QStringLiteral("These posts could not be checked:"), entries,
                           QStringLiteral("Error"), QMessageBox::Warning);
}

void WatchPane::listNewReply(const QString &address)
{
    // Each entry added lays the list out and draws it again: a run finding
    // many replies in quick succession spent more time on that than on
    // fetching.
    m_newRepliesWaiting.append(address);
    m_newRepliesShown.request();
}

void WatchPane::listLoginNeeded(const QString &address)
{
    const QString text = address + QStringLiteral(" (smaller than when it was watched: log in again and check)");
    m_noticeAddresses.insert(text, address);
    m_newRepliesWaiting.append(text);
    m_newRepliesShown.request();
}

QString WatchPane::entryAddress(const QListWidgetItem *item) const
{
    if (item->listWidget() == lstNew)
        return m_noticeAddresses.value(item->text(), item->text());
    return item->text();
}

void WatchPane::showWaitingNewReplies()
{
    if (!m_newRepliesWaiting.isEmpty())
        lstNew->addItems(std::exchange(m_newRepliesWaiting, {}));
}

void WatchPane::layOut(int top, int height, int postsHeight, int newRepliesHeight)
{
    move(x(), top);
    resize(width(), height);
    // The filtered or sorted view lies over the list.
    postsFilter->setListHeight(postsHeight);
    lstNew->resize(lstNew->width(), newRepliesHeight);
}

void WatchPane::showAllPosts()
{
    TabStrip1->setCurrentIndex(0);
}

void WatchPane::showNewReplies()
{
    TabStrip1->setCurrentIndex(1);
}

void WatchPane::pressCheckReplies()
{
    showNewReplies();
    cmdReplies->click();
}

void WatchPane::checkRepliesNow()
{
    if (!m_replyChecker->isRunning())
        startReplyCheck();
}

void WatchPane::selectView(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= TabStrip1->count())
        return;
    if (TabStrip1->currentIndex() == tabIndex)
        applyView(tabIndex);
    else
        TabStrip1->setCurrentIndex(tabIndex); // currentChanged shows the view
}

void WatchPane::applyView(int tabIndex)
{
    const QString caption = TabStrip1->tabText(tabIndex);
    bool showAll = false;
    if (caption == showAllCaption)
        showAll = true;
    else if (caption != newRepliesCaption)
        return;
    cmdDel->setVisible(showAll);
    cmdAdd->setVisible(showAll);
    cmdReplies->setVisible(!showAll);
    postsFilter->setShown(showAll);
    lstNew->setVisible(!showAll);
}

void WatchPane::showStatus(StatusPanel panel, const QString &text)
{
    Q_EMIT statusText(panel, text);
}

void WatchPane::onSizeProbeFailed(const QString &message)
{
    // A thread that could not be measured once is not watched: it would
    // stand in the list with no size, and the box says why.
    if (m_probeAddedPost) {
        m_probeAddedPost = false;
        const int index = m_probeTarget < m_lists->postCount() && m_lists->postAt(m_probeTarget) == m_probeAddress
            ? m_probeTarget
            : watchIndexOf(m_probeAddress);
        if (index >= 0 && m_lists->sizeAt(index) == QLatin1String(placeholderSize)) {
            m_lists->removeEntry(index);
            saveAfterChange();
        }
    }
    showMessageBox(window(), message, QStringLiteral("Error"), QMessageBox::Warning);
}

void WatchPane::showEntryAddress(QListWidgetItem *item)
{
    if (item)
        showStatus(StatusPanel::Details, entryAddress(item));
}

void WatchPane::openEntry(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString address = entryAddress(item);
    // Opened: no longer news at the next start.
    forgetNewReply(address);
    Q_EMIT watchedPostOpened(address);
    if (m_page)
        m_page->navigate(address);
}
