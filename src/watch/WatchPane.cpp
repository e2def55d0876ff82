#include "watch/WatchPane.h"

#include "watch/PageSizeProbe.h"
#include "watch/ReplyChecker.h"
#include "watch/WatchListRules.h"

#include "ui/MessageBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

namespace {

const char checkCaption[] = "Check for new replies";
const char stopCaption[] = "Stop checking";

} // namespace

WatchPane::WatchPane(const Controls &controls, quint16 remotePort, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_lists(controls.lstPosts, controls.lstSizes)
    , m_sizeProbe(new PageSizeProbe(remotePort, this))
    , m_replyChecker(new ReplyChecker(m_lists, remotePort, this))
{
    m_controls.lstSizes->setVisible(false);

    connect(m_controls.cmdAdd, &QPushButton::clicked, this, &WatchPane::cmdAddClick);
    connect(m_controls.cmdDel, &QPushButton::clicked, this, &WatchPane::cmdDelClick);
    connect(m_controls.cmdReplies, &QPushButton::clicked, this, &WatchPane::cmdRepliesClick);
    // Esc ends a running check from anywhere in the window.
    QWidget *window = m_controls.messageBoxParent ? m_controls.messageBoxParent : m_controls.cmdReplies->window();
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    m_stopShortcut->setContext(Qt::WindowShortcut);
    m_stopShortcut->setEnabled(false);
    connect(m_stopShortcut, &QShortcut::activated, this, &WatchPane::stopReplyCheck);
    connect(m_controls.TabStrip1, &QTabBar::currentChanged, this, &WatchPane::applyView);
    // A click on the tab already selected shows its view again, like any click.
    connect(m_controls.TabStrip1, &QTabBar::tabBarClicked, this, &WatchPane::applyView);

    for (QListWidget *list : {m_controls.lstPosts, m_controls.lstNew}) {
        connect(list, &QListWidget::itemClicked, this, &WatchPane::showEntryAddress);
        connect(list, &QListWidget::itemDoubleClicked, this, &WatchPane::openEntry);
    }

    for (PageSizeProbe *probe : {m_sizeProbe, m_replyChecker->probe()}) {
        connect(probe, &PageSizeProbe::stageChanged, this, [this](const QString &text) { showStatus(2, text); });
        connect(probe, &PageSizeProbe::progressChanged, this, [this](const QString &text) { showStatus(3, text); });
    }
    // A check run lists its failures once at the end instead.
    connect(m_sizeProbe, &PageSizeProbe::failed, this, &WatchPane::showProbeError);
    connect(m_sizeProbe, &PageSizeProbe::completed, this, &WatchPane::onSizeMeasured);

    connect(m_replyChecker, &ReplyChecker::newRepliesCleared, m_controls.lstNew, &QListWidget::clear);
    connect(m_replyChecker, &ReplyChecker::newReplyFound, this,
            [this](const QString &address) { m_controls.lstNew->addItem(address); });
    connect(m_replyChecker, &ReplyChecker::statusText, this, [this](const QString &text) { showStatus(1, text); });
    connect(m_replyChecker, &ReplyChecker::runningChanged, this, &WatchPane::showRunState);
    connect(m_replyChecker, &ReplyChecker::finished, this,
            [this](int, const QList<ReplyCheckFailure> &failures) { showCheckFailures(failures); });

    applyView(m_controls.TabStrip1->currentIndex());
}

WatchListFileContents WatchPane::loadWatchList()
{
    WatchListFileContents contents = loadWatchListFiles();
    m_controls.lstPosts->clear();
    m_controls.lstSizes->clear();
    m_controls.lstPosts->addItems(contents.posts);
    m_controls.lstSizes->addItems(contents.sizes);
    m_saveBlocked = !contents.readable();
    m_loadProblems = contents.problems;
    m_loaded = true;
    return contents;
}

void WatchPane::saveAfterChange()
{
    // Written at every change, so a crash or a killed process loses nothing.
    // Only lists read from the files are written back (and saveWatchList
    // leaves files alone that could not be read).
    if (m_loaded)
        saveWatchList();
}

QString WatchPane::saveWatchList(SaveMoment moment)
{
    // The two files belong together: when either could not be read, writing
    // the lists back would replace what is still on disk. The start-up has
    // told the user already.
    if (m_saveBlocked) {
        return QStringLiteral("The watch list was not saved because it could not be read at start-up:\n")
            + m_loadProblems.join(QLatin1Char('\n'));
    }
    QStringList posts;
    QStringList sizes;
    for (int i = 0; i < m_lists.postCount(); ++i)
        posts.append(m_lists.postAt(i));
    for (int i = 0; i < m_lists.sizeCount(); ++i)
        sizes.append(m_lists.sizeAt(i));
    pairSizesWithPosts(sizes, posts.size());
    const QString error = saveWatchListFiles(posts, sizes);
    // A failure is shown once, then kept in the status bar while it lasts.
    // At shutdown a lasting failure gets its box again: the status bar goes
    // with the window, and what the lists gained since is lost.
    const SaveFailureNotice::Show show = m_saveNotice.saveEnded(error);
    const bool lastChance = moment == SaveMoment::Shutdown && show == SaveFailureNotice::Show::StatusBar;
    switch (show) {
    case SaveFailureNotice::Show::Box:
    case SaveFailureNotice::Show::StatusBar:
        if (show == SaveFailureNotice::Show::Box || lastChance) {
            showMessageBox(
                m_controls.messageBoxParent,
                QStringLiteral("Your watched posts could not be saved; the files keep what they held.\r\n\r\n")
                    + error);
        }
        showStatus(1, QStringLiteral("Watched posts not saved: ") + error);
        break;
    case SaveFailureNotice::Show::SavedAgain:
        showStatus(1, QStringLiteral("Watched posts saved"));
        break;
    case SaveFailureNotice::Show::Nothing:
        break;
    }
    return error;
}

void WatchPane::setCookieJar(QNetworkCookieJar *jar)
{
    m_sizeProbe->setCookieJar(jar);
    m_replyChecker->probe()->setCookieJar(jar);
}

bool WatchPane::isWatched(const QString &address) const
{
    return ::isWatched(m_lists, address);
}

int WatchPane::watchIndexOf(const QString &address) const
{
    return ::watchIndexOf(m_lists, address);
}

void WatchPane::cmdAddClick()
{
    const QString address = m_controls.locationUrl ? m_controls.locationUrl() : QString();
    const int countBefore = m_lists.postCount();
    const int target = watchThisPost(m_lists, address);
    if (target < 0)
        return;
    if (m_lists.postCount() != countBefore)
        saveAfterChange();
    m_probeTarget = target;
    m_probeAddress = address;
    m_sizeProbe->start(address);
}

void WatchPane::onSizeMeasured(qint32 size)
{
    if (storeWatchedSize(m_lists, m_probeTarget, m_probeAddress, size) >= 0)
        saveAfterChange();
    showStatus(2, QStringLiteral("Response completed"));
}

void WatchPane::cmdDelClick()
{
    QListWidget *list = m_controls.lstPosts;
    const int row = list->currentRow();
    const QListWidgetItem *item = list->currentItem();
    if (row < 0 || !item || !item->isSelected())
        return;
    m_lists.removeEntry(row);
    // No entry is selected afterwards, so a second click removes nothing.
    list->setCurrentRow(-1);
    list->clearSelection();
    saveAfterChange();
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
    m_controls.cmdReplies->setText(QLatin1String(running ? stopCaption : checkCaption));
    m_stopShortcut->setEnabled(running);
}

void WatchPane::showCheckFailures(const QList<ReplyCheckFailure> &failures)
{
    if (failures.isEmpty())
        return;
    QStringList entries;
    for (const ReplyCheckFailure &failure : failures)
        entries.append(failure.address + QStringLiteral("\r\n") + failure.reason);
    showMessageBox(m_controls.messageBoxParent,
                   QStringLiteral("These posts could not be checked:\r\n\r\n") + entries.join(QStringLiteral("\r\n\r\n")),
                   QStringLiteral("Error"), QMessageBox::Warning);
}

void WatchPane::selectView(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= m_controls.TabStrip1->count())
        return;
    if (m_controls.TabStrip1->currentIndex() == tabIndex)
        applyView(tabIndex);
    else
        m_controls.TabStrip1->setCurrentIndex(tabIndex); // currentChanged shows the view
}

void WatchPane::applyView(int tabIndex)
{
    const QString caption = m_controls.TabStrip1->tabText(tabIndex);
    bool showAll = false;
    if (caption == QLatin1String("Show All"))
        showAll = true;
    else if (caption != QLatin1String("New Replies "))
        return;
    m_controls.cmdDel->setVisible(showAll);
    m_controls.cmdAdd->setVisible(showAll);
    m_controls.cmdReplies->setVisible(!showAll);
    m_controls.lstPosts->setVisible(showAll);
    m_controls.lstNew->setVisible(!showAll);
}

void WatchPane::showStatus(int panel, const QString &text)
{
    if (m_controls.setStatusText)
        m_controls.setStatusText(panel, text);
}

void WatchPane::showProbeError(const QString &message)
{
    showMessageBox(m_controls.messageBoxParent, message, QStringLiteral("Error"), QMessageBox::Warning);
}

void WatchPane::showEntryAddress(QListWidgetItem *item)
{
    if (item)
        showStatus(2, item->text());
}

void WatchPane::openEntry(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString address = item->text();
    if (m_controls.armPostedMessageCheck)
        m_controls.armPostedMessageCheck();
    if (m_controls.navigate)
        m_controls.navigate(address);
}
