#include "ui/main/MainMenus.h"

#include "ui/main/BrowserPane.h"
#include "ui/main/CommandStrip.h"
#include "ui/main/MessageEditor.h"
#include "watch/WatchPane.h"
#include "webforms/ForumsPane.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace {

QString str(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

QMenu *addMenu(QMenuBar *bar, const char *name, const char *caption)
{
    QMenu *menu = bar->addMenu(str(caption));
    menu->setObjectName(str(name));
    return menu;
}

// The items of one menu, named as the elements of their array.
QList<QAction *> addItems(QMenu *menu, const char *arrayName, std::initializer_list<const char *> captions)
{
    QList<QAction *> items;
    for (const char *caption : captions) {
        QAction *action = menu->addAction(str(caption));
        action->setObjectName(QStringLiteral("%1%2").arg(str(arrayName)).arg(items.size()));
        items << action;
    }
    return items;
}

} // namespace

MainMenus::MainMenus(QMenuBar *bar, const Panes &panes, const QList<int> &scheduleChoices, QObject *parent)
    : QObject(parent)
{
    QMenu *file = addMenu(bar, "fileMenu", "&File");
    const QList<QAction *> fileItems =
        addItems(file, "fileMenuItem", {"&New Message", "&Save Message", "&Load Message", "E&xit"});
    m_tools = addMenu(bar, "toolsMenu", "&Tools");
    const QList<QAction *> toolsItems =
        addItems(m_tools, "toolsMenuItem",
                 {"&Preview", "Auto &Insert", "&Check Replies", "&Options", "Paste Message", "Paste Subject",
                  "Paste Username", "Paste Password"});
    QMenu *view = addMenu(bar, "viewMenu", "&View");
    const QList<QAction *> viewItems =
        addItems(view, "viewMenuItem", {"&Saved Messages", "&All posts", "&Replies", "&Templates"});
    QMenu *help = addMenu(bar, "aboutMenu", "&Help");
    QAction *viewHelp = addItems(help, "aboutMenuItem", {"View &Help"}).constFirst();
    QMenu *about = addMenu(bar, "mnuAbout", "About");
    QAction *aboutItem = addItems(about, "mnuAboutItem", {"About this software"}).constFirst();

    // A menu item that duplicates a button runs that button's own handler.
    // Queued, like the picture buttons: a command that opens a modal box
    // must not keep a screen reader's "press" call waiting until it closes.
    const auto runs = [this](QAction *action, auto press) {
        connect(action, &QAction::triggered, this, press, Qt::QueuedConnection);
    };
    CommandStrip *strip = panes.strip;
    MessageEditor *editor = panes.editor;
    ForumsPane *forums = panes.forums;
    WatchPane *watch = panes.watch;
    BrowserPane *browser = panes.browser;
    using Button = CommandStrip::Button;
    connect(fileItems[0], &QAction::triggered, this, &MainMenus::newMessageChosen);
    runs(fileItems[1], [strip] { strip->press(Button::Save); });
    runs(fileItems[2], [strip] { strip->press(Button::Load); });
    connect(fileItems[3], &QAction::triggered, this, &MainMenus::exitChosen);
    runs(toolsItems[0], [strip] { strip->press(Button::Preview); });
    runs(toolsItems[1], [strip] { strip->press(Button::AutoInsert); });
    runs(toolsItems[2], [watch] { watch->pressCheckReplies(); });
    runs(toolsItems[3], [strip] { strip->press(Button::Options); });
    runs(toolsItems[4], [editor] { editor->pressPaste(PasteField::Message); });
    runs(toolsItems[5], [editor] { editor->pressPaste(PasteField::Subject); });
    runs(toolsItems[6], [forums] { forums->pressPaste(PasteField::UserName); });
    runs(toolsItems[7], [forums] { forums->pressPaste(PasteField::Password); });
    runs(viewItems[0], [strip] { strip->press(Button::Load); });
    connect(viewItems[1], &QAction::triggered, watch, &WatchPane::showAllPosts);
    connect(viewItems[2], &QAction::triggered, watch, &WatchPane::showNewReplies);
    runs(viewItems[3], [strip] { strip->press(Button::Options); });
    connect(viewHelp, &QAction::triggered, this, &MainMenus::helpChosen);
    connect(aboutItem, &QAction::triggered, this, &MainMenus::aboutChosen);

    // The desktop's standard keys where there is one. The composer's own
    // commands take Ctrl+Shift, so Ctrl+C, Ctrl+P and Ctrl+I stay the text
    // boxes' and the page's.
    fileItems[0]->setShortcut(QKeySequence::New);
    fileItems[1]->setShortcut(QKeySequence::Save);
    fileItems[2]->setShortcut(QKeySequence::Open);
    // Some platforms' key tables have no Quit; Linux desktops use Ctrl+Q.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    fileItems[3]->setShortcut(quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit.first());
    toolsItems[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    toolsItems[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    viewHelp->setShortcut(QKeySequence::HelpContents);

    // Commands that had a button but no menu entry, each with its key:
    // Tools › "&Copy Message", View › "Re&load Page" and "Go to &Address".
    auto *copy = new QAction(QStringLiteral("&Copy Message"), m_tools);
    copy->setObjectName(QStringLiteral("copyMenuItem"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_tools->insertAction(toolsItems[2], copy);
    runs(copy, [strip] { strip->press(Button::Copy); });

    view->addSeparator();
    QAction *reload = view->addAction(QStringLiteral("Re&load Page"));
    reload->setObjectName(QStringLiteral("reloadMenuItem"));
    reload->setShortcut(QKeySequence::Refresh);
    runs(reload, [browser] { browser->pressRefresh(); });
    QAction *address = view->addAction(QStringLiteral("Go to &Address"));
    address->setObjectName(QStringLiteral("addressMenuItem"));
    address->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(address, &QAction::triggered, browser, &BrowserPane::focusAddress);

    addScheduleMenu(scheduleChoices);
    QAction *certificates = m_tools->addAction(QStringLiteral("Certificate &Exceptions..."));
    certificates->setObjectName(QStringLiteral("certificatesMenuItem"));
    connect(certificates, &QAction::triggered, this, &MainMenus::certificatesChosen, Qt::QueuedConnection);
}

void MainMenus::addScheduleMenu(const QList<int> &choices)
{
    m_tools->addSeparator();
    QMenu *schedule = m_tools->addMenu(QStringLiteral("Check for New Replies &Automatically"));
    schedule->setObjectName(QStringLiteral("scheduleMenu"));
    auto *group = new QActionGroup(schedule);
    for (int minutes : choices) {
        const QString caption = minutes == 0
            ? QStringLiteral("Off")
            : QStringLiteral("Check for new replies every %1 minutes").arg(minutes);
        QAction *action = schedule->addAction(caption);
        action->setObjectName(QStringLiteral("scheduleMenuItem%1").arg(m_scheduleItems.size()));
        action->setCheckable(true);
        action->setData(minutes);
        group->addAction(action);
        m_scheduleItems << action;
        connect(action, &QAction::triggered, this, [this, minutes] { Q_EMIT scheduleChosen(minutes); });
    }
}

void MainMenus::showSchedule(int minutes)
{
    for (QAction *action : std::as_const(m_scheduleItems))
        action->setChecked(action->data().toInt() == minutes);
}
