#include "ui/main/Form1.h"

#include "app/DataFiles.h"
#include "app/DataFolder.h"
#include "app/FileIo.h"
#include "app/PausedSettingsWriter.h"
#include "app/ProductIdentity.h"
#include "app/SettingsStore.h"
#include "formatting/ComposerSpelling.h"
#include "formatting/TemplateTable.h"
#include "messages/SavedMessagesCommands.h"
#include "kit/browser/BrowserCookies.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowFont.h"
#include "kit/widgets/WindowPlacement.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/CertificateExceptionsDialog.h"
#include "ui/main/CommandStrip.h"
#include "ui/main/ComposerCommands.h"
#include "ui/main/DesktopNotifier.h"
#include "ui/main/MainMenus.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/MessageEditor.h"
#include "ui/main/SpellingMenu.h"
#include "ui/main/StartPage.h"
#include "ui/main/StatusBar1.h"
#include "ui/main/TrayIcon.h"
#include "ui/skin/Skin.h"
#include "ui/templates/TemplateEditorCommands.h"
#include "ui/windows/WindowArt.h"
#include "watch/ScheduledReplyChecks.h"
#include "watch/WatchPane.h"
#include "webforms/AutoInsert.h"
#include "webforms/ForumsPane.h"
#include "webforms/PasteCommands.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QMenuBar>
#include <QTabBar>
#include <QWebEngineView>

namespace {

// The main window shown in front with the focus; minimised, it comes back
// at its normal size.
void bringUp(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

Form1::Form1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setFont(windowFont());
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    buildPanes(client);
    statusBar1 = new StatusBar1(this);
    statusBar1->setFixedHeight(twipsToPixels(MainDesign::statusBarHeight));
    setStatusBar(statusBar1);

    m_menus = new MainMenus(menuBar(), {m_strip, Frame1, Frame4, Frame3, Frame2}, ScheduledReplyChecks::choices(),
                            this);
    connect(m_menus, &MainMenus::exitChosen, this, &Form1::exitRequested);
    connectComposer();
    createFeatures();
    setSettingsWriteObserver([this](const QString &error) { m_composer->reportSettingsSave(error); });

    resize(twipsToPixels(MainDesign::clientWidth),
           twipsToPixels(MainDesign::clientHeight) + menuBar()->sizeHint().height());
}

Form1::~Form1()
{
    setSettingsWriteObserver({});
    // A change still waiting for its pause is not lost with the window.
    if (!m_unloaded)
        m_composer->draftWriter()->flush();
}

void Form1::buildPanes(QWidget *client)
{
    // Built in the order the controls should be visited with Tab.
    m_strip = new CommandStrip(client);
    Frame1 = new MessageEditor(client);
    Frame1->move(twipsToPixels(60), twipsToPixels(MainDesign::frame1Top));

    TabStrip2 = new QTabBar(client);
    TabStrip2->setObjectName(QStringLiteral("TabStrip2"));
    TabStrip2->addTab(QStringLiteral("Your Forums"));
    TabStrip2->addTab(QStringLiteral("Your Posts"));
    TabStrip2->setExpanding(false);
    TabStrip2->setDrawBase(true);
    TabStrip2->setGeometry(twipsRect(60, 5040, 3735, 3000));
    Frame4 = new ForumsPane(client);
    Frame4->setGeometry(twipsRect(180, MainDesign::frame4Top, 3615, 2000));
    Frame3 = new WatchPane(80, client);
    Frame3->setGeometry(twipsRect(180, MainDesign::frame3Top, 3615, 2000));
    // Exactly one of the two panes is shown.
    const auto showTab = [this](int index) {
        Frame3->setVisible(index != 0);
        Frame4->setVisible(index == 0);
    };
    connect(TabStrip2, &QTabBar::currentChanged, this, showTab);
    showTab(0);

    Frame2 = new BrowserPane(client);
    Frame2->move(twipsToPixels(MainDesign::frame2Left), twipsToPixels(MainDesign::frame1Top));
}

void Form1::connectComposer()
{
    m_composer = new ComposerCommands(m_strip, Frame1, statusBar1, this);
    // "&New Message": both boxes emptied; the old message can be had back
    // with Ctrl+Z in either box until something is typed, or with the
    // status bar's "Undo" for a few seconds.
    connect(m_menus, &MainMenus::newMessageChosen, m_composer, &ComposerCommands::newMessage);
    // The accessible "press" of a picture button clicks it inside the
    // screen reader's call; queued, the command (and any box it opens) runs
    // after that call has returned.
    using Button = CommandStrip::Button;
    m_strip->onClick(Button::Preview, this, &Form1::previewMessage, Qt::QueuedConnection);
    m_strip->onClick(Button::Copy, this, &Form1::cmdCopyClick, Qt::QueuedConnection);
    connect(Frame2, &BrowserPane::downloadBegan, this, [this] {
        statusBar1->setPanelText(StatusPanel::Status, QStringLiteral("Connecting"));
    });
    connect(Frame2, &BrowserPane::downloadCompleted, this, [this] {
        statusBar1->setPanelText(StatusPanel::Status, QStringLiteral("Complete"));
    });
    connect(Frame2, &BrowserPane::statusTextChanged, this, [this](const QString &text) {
        statusBar1->setPanelText(StatusPanel::Details, text);
    });
}

void Form1::createFeatures()
{
    // The panes read and navigate the page shown in the browser, and speak through the status bar.
    Frame3->setCurrentPage(Frame2);
    Frame4->setCurrentPage(Frame2);
    connect(Frame3, &WatchPane::statusText, statusBar1, &StatusBar1::setPanelText);
    connect(Frame4, &ForumsPane::statusText, statusBar1, &StatusBar1::setPanelText);
    Frame3->setCookieJar(browserCookies());
    // The certificates the user trusted, for the browser and the probes.
    auto *certificates = new CertificateExceptions(this);
    Frame2->setCertificateExceptions(certificates);
    Frame3->setCertificateExceptions(certificates);

    // Each paste command is given its box's text at the click; the message
    // converted with the selected format.
    auto *paste = new PasteCommands(Frame2->view(), this);
    connect(Frame4, &ForumsPane::pasteClicked, paste, &PasteCommands::paste);
    auto *autoInsert = new AutoInsert(Frame2->view(), this, this);
    connect(Frame1, &MessageEditor::pasteClicked, paste, [this, paste, autoInsert](PasteField field) {
        if (field == PasteField::Subject) {
            paste->paste(PasteField::Subject, Frame1->subject());
            return;
        }
        // The pasted message is watched for on the next pages, as an inserted one.
        const QString body = messageBody();
        const QString text = m_composer->convertedOutgoingText(body);
        paste->paste(PasteField::Message, text);
        autoInsert->armForPastedMessage(text, body);
    });
    connect(paste, &PasteCommands::statusText, statusBar1, &StatusBar1::setPanelText);
    m_strip->onClick(CommandStrip::Button::AutoInsert, autoInsert,
                     [this, autoInsert] {
                         const QString body = messageBody();
                         QList<LinkSpan> links;
                         const QString text = m_composer->convertedOutgoingText(body, &links);
                         autoInsert->insert(text, body, links);
                     });
    Frame2->followPostChecks(autoInsert);
    // Auto-insert and the watch list feed each other: the page that shows the
    // posted message is watched, and opening a watched post looks for the
    // message again.
    connect(autoInsert, &AutoInsert::postedMessageSeen, Frame3, &WatchPane::cmdAddClick);
    connect(Frame3, &WatchPane::watchedPostOpened, autoInsert, &AutoInsert::armPostedMessageCheck);

    m_savedMessages = new SavedMessagesCommands(this, this);
    m_strip->onClick(
        CommandStrip::Button::Save, m_savedMessages,
        [this] { m_savedMessages->cmdSaveClick(messageBody(), Frame1->subject()); }, Qt::QueuedConnection);
    m_strip->onClick(CommandStrip::Button::Load, m_savedMessages, &SavedMessagesCommands::cmdLoadClick,
                     Qt::QueuedConnection);
    connect(m_savedMessages, &SavedMessagesCommands::statusText, m_composer, &ComposerCommands::sayStatus);
    connect(m_savedMessages, &SavedMessagesCommands::messageChosen, m_composer, &ComposerCommands::showSavedMessage);
    connect(autoInsert, &AutoInsert::autoInsertFinished, this, [this](bool inserted) {
        if (inserted)
            m_composer->sayDone(QStringLiteral("Message inserted into the page"));
    });

    m_templateEditor = new TemplateEditorCommands(this, this);
    m_strip->onClick(CommandStrip::Button::Options, m_templateEditor, &TemplateEditorCommands::cmdOptionsClick,
                     Qt::QueuedConnection);
    connect(m_templateEditor, &TemplateEditorCommands::templatesChanged, this, &Form1::updateInterface);
    // The templates and the https rule change what the message becomes.
    connect(m_templateEditor, &TemplateEditorCommands::templatesChanged, m_composer,
            &ComposerCommands::updateLengthSoon);

    connectReplyChecks();
    connect(m_menus, &MainMenus::certificatesChosen, this, [this, certificates] {
        CertificateExceptionsDialog dialog(certificates, this);
        dialog.exec();
    });

    // Spelling in the subject and the message box; off until load() has read the settings.
    m_spelling = new ComposerSpelling(makeSpellChecker(), this);
    Frame1->checkSpelling(m_spelling);
    new SpellingMenu(m_menus->toolsMenu(), m_spelling);

    m_strip->onClick(CommandStrip::Button::Visit, this, &Form1::websiteRequested);
    connect(m_menus, &MainMenus::helpChosen, this, &Form1::helpRequested);
    connect(m_menus, &MainMenus::aboutChosen, this, &Form1::aboutRequested);
}

void Form1::connectReplyChecks()
{
    m_schedule = new ScheduledReplyChecks(Frame3->replyChecker(), this);
    connect(m_menus, &MainMenus::scheduleChosen, m_schedule, &ScheduledReplyChecks::setMinutes);
    auto *notifier = new DesktopNotifier(this);
    connect(m_schedule, &ScheduledReplyChecks::newRepliesFound, notifier, [notifier](int count) {
        notifier->notify(QStringLiteral("New replies"), newRepliesNotificationText(count));
    });
    connect(notifier, &DesktopNotifier::activated, this, &Form1::showNewReplies);
    m_tray = new TrayIcon(trayAvailable(), QIcon(productMark()), this);
    // A run under way is left to finish, as the schedule does.
    connect(m_tray, &TrayIcon::checkNowRequested, Frame3, &WatchPane::checkRepliesNow);
    connect(m_tray, &TrayIcon::showRequested, this, [this] { bringUp(this); });
    connect(m_tray, &TrayIcon::exitRequested, this, &Form1::exitRequested);
    connect(Frame3, &WatchPane::keptNewRepliesChanged, m_tray, &TrayIcon::setNewRepliesCount);
}

QString Form1::messageBody() const
{
    return Frame1->messageBody();
}

void Form1::setMessageBody(const QString &body)
{
    Frame1->setMessageBody(body);
}

int Form1::selectorListIndex() const
{
    return m_strip->selectorListIndex();
}

QString Form1::convertedOutgoingText(QList<LinkSpan> *links) const
{
    return m_composer->convertedOutgoingText(messageBody(), links);
}

void Form1::updateInterface()
{
    m_strip->setFormats(formatSelectorEntries());
}

void Form1::previewMessage()
{
    m_composer->previewMessage();
}

void Form1::cmdCopyClick()
{
    m_composer->copyMessage();
}

// The number is spelled into the text only for the plural: 1 gives "1 watched thread has new
// replies.", 3 gives "3 watched threads have new replies."
QString Form1::newRepliesNotificationText(int count)
{
    return count == 1 ? QStringLiteral("1 watched thread has new replies.")
                      : QStringLiteral("%1 watched threads have new replies.").arg(count);
}

void Form1::showNewReplies()
{
    TabStrip2->setCurrentIndex(1);
    Frame3->showNewReplies();
    bringUp(this);
}

void Form1::load()
{
    if (m_started == Started::Loaded)
        return;
    readData();
    m_started = Started::Loaded;
    // The start page (the product's site may be unreachable), given as the window is about to show:
    // a page already there would hold up the browser's first showing.
    Frame2->view()->setHtml(StartPage::html(loadProductIdentity().productName, Frame4->forumAddresses()),
                            StartPage::address());
    m_startup.show(this, dataFolderPath());
}

void Form1::readData()
{
    if (m_started != Started::No)
        return;
    m_started = Started::DataRead;
    const ProductIdentity &identity = loadProductIdentity();
    setWindowTitle(identity.productName + QLatin1String(" by ") + identity.companyName);
    m_strip->setWebAddress(identity.webAddress);

    m_startup.addNotice(dataFolderNotice());
    // A save of the watch list that a crash cut off between its two renames
    // is finished before anything is read, and what interrupted saves left
    // beside the files is cleared.
    finishInterruptedSaves(dataFolderPath(), DataFiles::createdAtStartup());
    QList<FileFailure> refusedFiles;
    m_startup.setUncreatedFiles(DataFiles::createMissingDataFiles(&refusedFiles));
    for (const FileFailure &problem : std::as_const(refusedFiles))
        m_startup.addUnreadable(problem);

    const WatchListFileContents watched = Frame3->loadWatchList();
    m_schedule->setListed(Frame3->keptNewReplies());
    m_tray->setNewRepliesCount(int(Frame3->keptNewReplies().size()));
    m_tray->loadSetting();
    for (const FileFailure &problem : watched.problems)
        m_startup.addUnreadable(problem);
    const ForumsPane::LoadReport logins = Frame4->loadLogins();
    if (!logins.ok)
        m_startup.addUnreadable(logins.failure);
    if (logins.unopenedPasswords > 0)
        m_startup.addNotice(ForumsPane::unopenedPasswordsText(logins.unopenedPasswords, logins.keyProblem));
    loadTemplates();
    updateInterface();
    // Before the draft comes in, so that its first screen is checked at once.
    m_spelling->loadSettings(QLocale::system().name());
    m_composer->restoreDraft();
    restoreWindowPlacement(this, WindowPlacementKeys::mainWindow);
    m_schedule->loadSetting();
    m_menus->showSchedule(m_schedule->minutes());

    // From here on a failing step is skipped and the start goes on.
    skinIfEnabled(this);
}

void Form1::saveAtShutdown()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Every step stands alone: a file that cannot be written does not keep
    // the others from being saved.
    // The watch list leaves its files alone by itself when one of them could
    // not be read at start-up.
    Frame3->saveWatchList(WatchPane::SaveMoment::Shutdown);
    if (!m_startup.isUnreadable(QString::fromLatin1(DataFiles::forums)))
        Frame4->saveLogins();
    Frame4->wipeLogins();
    m_composer->saveDraft();
    saveWindowPlacement(this, WindowPlacementKeys::mainWindow);
}

void Form1::unloadTemplateEditor()
{
    m_templateEditor->unloadEditor();
}

void Form1::unloadSavedMessagesDialog()
{
    m_savedMessages->unloadForm3();
}

void Form1::closePage()
{
    Frame2->closePage();
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing the main window is never refused, nor held up by a page's dialog.
    Frame2->closePageDialogs();
    // Into the tray: the schedule goes on, and the tray brings the window
    // back or ends the program.
    if (m_tray->keepsRunningWhenClosed()) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void Form1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // While the window is minimized, applyLayout() does nothing. Coming back is a state change, so
    // the layout is caught up here even if the size stayed the same.
    if (event->type() == QEvent::WindowStateChange)
        applyLayout();
}

int Form1::designedOuterHeight() const
{
    // The menu bar and the window's frame are the desktop's: the designed
    // client height plus what they take now.
    const int chrome = frameGeometry().height() - centralWidget()->height() - statusBar1->height();
    return pixelsToTwips(twipsToPixels(MainDesign::clientHeight) + chrome);
}

void Form1::applyLayout()
{
    if (isMinimized() || m_inLayout)
        return;
    m_inLayout = true;
    QSize outer = frameGeometry().size();
    const MainWindowGeometry wanted =
        layoutMainWindow(pixelsToTwips(outer.width()), pixelsToTwips(outer.height()), designedOuterHeight());
    if (wanted.windowWidth != pixelsToTwips(outer.width()) || wanted.windowHeight != pixelsToTwips(outer.height())) {
        // Below the minimum size: snap back. The size is rounded up so the
        // window really reaches the minimum; the layout below runs for the
        // size the window has now, as the snap may bring no resize event
        // (or one the window manager sends later, which lays it out again).
        const QSize frameExtra = outer - size();
        resize(qMax(outer.width(), twipsToPixelsRoundedUp(wanted.windowWidth)) - frameExtra.width(),
               qMax(outer.height(), twipsToPixelsRoundedUp(wanted.windowHeight)) - frameExtra.height());
        outer = frameGeometry().size();
    }
    const MainWindowGeometry g =
        layoutMainWindow(pixelsToTwips(outer.width()), pixelsToTwips(outer.height()), designedOuterHeight());
    const auto px = [](int twips) { return twipsToPixels(twips); };
    Frame1->setBodyHeight(g.txtMessageHeight);
    TabStrip2->move(TabStrip2->x(), px(g.tabStrip2Top));
    Frame3->layOut(px(g.frame3Top), px(g.frame3Height), px(g.lstPostsHeight), px(g.lstNewHeight));
    Frame4->layOut(px(g.frame4Top), px(g.frame4Height), px(g.lstPosts2Height));
    Frame2->layOut({px(g.frame2Width), px(g.frame2Height)}, {px(g.webBrowserWidth), px(g.webBrowserHeight)},
                   px(g.text5Width), px(g.command3Left));
    statusBar1->setPanelWidths(px(g.panel1Width), px(g.panel2Width), px(g.panel3Width));
    m_strip->layOut(px(g.command1Width));
    TabStrip2->resize(TabStrip2->width(), px(g.tabStrip2Height));
    m_inLayout = false;
}
