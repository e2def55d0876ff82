#include "ui/main/Form1.h"

#include "app/DataFiles.h"
#include "app/FileIo.h"
#include "app/DataFolder.h"
#include "app/PausedSettingsWriter.h"
#include "app/ProductIdentity.h"
#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "formatting/Composer.h"
#include "formatting/ComposerSpelling.h"
#include "formatting/LinkConversion.h"
#include "formatting/TemplateTable.h"
#include "kit/browser/BrowserCookies.h"
#include "kit/widgets/Clipboard.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowPlacement.h"
#include "kit/widgets/WindowFont.h"
#include "ui/main/BrowserPane.h"
#include "ui/main/CertificateExceptionsDialog.h"
#include "ui/main/DesktopNotifier.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/MessageEditor.h"
#include "ui/main/SpellingHighlighter.h"
#include "ui/main/SpellingMenu.h"
#include "ui/main/StartPage.h"
#include "ui/main/SubjectSpelling.h"
#include "ui/main/StatusBar1.h"
#include "ui/skin/Skin.h"
#include "messages/SavedMessagesCommands.h"
#include "ui/templates/TemplateEditorCommands.h"
#include "watch/ReplyChecker.h"
#include "watch/ScheduledReplyChecks.h"
#include "ui/main/TrayIcon.h"
#include "ui/windows/WindowArt.h"
#include "watch/WatchPane.h"
#include "webforms/AutoInsert.h"
#include "webforms/ForumsPane.h"
#include "webforms/PasteCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineView>

namespace {

QString str(const char *latin1)
{
    return QString::fromLatin1(latin1);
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

    // Built in the order the controls should be visited with Tab.
    buildTopStrip(client);
    buildMessageEditor(client);
    buildTabArea(client);
    buildBrowser(client);

    statusBar1 = new StatusBar1(this);
    statusBar1->setFixedHeight(twipsToPixels(MainDesign::statusBarHeight));
    setStatusBar(statusBar1);

    buildMenus();
    connectComposer();
    createFeatures();
    setSettingsWriteObserver([this](const QString &error) { showSettingsSaveResult(error); });

    resize(twipsToPixels(MainDesign::clientWidth),
           twipsToPixels(MainDesign::clientHeight) + menuBar()->sizeHint().height());
}

Form1::~Form1()
{
    setSettingsWriteObserver({});
    // A change still waiting for its pause is not lost with the window.
    if (!m_unloaded)
        m_draftWriter->flush();
}

void Form1::showSettingsSaveResult(const QString &error)
{
    // The subject is written whenever typing pauses: a lasting failure is
    // shown once, then in the status bar.
    m_settingsSaveReporter.saveEnded(
        this, error,
        {QStringLiteral("Your settings could not be saved.\r\n\r\n") + error
             + QStringLiteral("\r\n\r\nThe templates, the subject, the message and the chosen "
                              "format are kept only until Quorvant ends."),
         QStringLiteral("Settings not saved"), QStringLiteral("Settings saved")});
}

void Form1::buildTopStrip(QWidget *client)
{
    cmdMessage = makeButton(client, "cmdMessage", "Auto-Insert", twipsRect(60, 60, 1600, 800),
                            "Once you are on the page where you can post your message, click here to insert it.");
    QFont bold = cmdMessage->font();
    bold.setBold(true);
    cmdMessage->setFont(bold);

    Label2 = makeLabel(client, "Label2", "as", twipsRect(1740, 540, 255, 255), Qt::AlignLeft | Qt::AlignTop);

    cmbConvert = new QComboBox(client);
    cmbConvert->setObjectName(QStringLiteral("cmbConvert"));
    cmbConvert->setEditable(true);
    cmbConvert->setInsertPolicy(QComboBox::NoInsert);
    // The selector keeps exactly what the user typed: no completion, and
    // without a completer the combo box matches a typed text against its
    // entries with letter case, so leaving it never turns "HTML" into "html".
    cmbConvert->setCompleter(nullptr);
    cmbConvert->setAccessibleName(QStringLiteral("Format"));
    giveToolTip(cmbConvert, "Select the format you would like to use when your message is inserted.");
    cmbConvert->setGeometry(twipsRect(2100, 480, 1635, 315));
    Label2->setBuddy(cmbConvert);

    cmdPreview = makePictureButton(client, "cmdPreview", "Preview",
                                   "See a preview of your message in the currently selected format",
                                   QStyle::SP_FileDialogContentsView, twipsRect(3840, 60, 800, 800));
    cmdCopy = makePictureButton(client, "cmdCopy", "Copy", "Copy your message to the clipboard in the selected format",
                                QStyle::SP_FileDialogDetailedView, twipsRect(4680, 60, 800, 800));
    cmdSave = makePictureButton(client, "cmdSave", "Save", "Save the current message", QStyle::SP_DialogSaveButton,
                                twipsRect(5520, 60, 800, 800));
    cmdLoad = makePictureButton(client, "cmdLoad", "Load", "Load a saved message", QStyle::SP_DialogOpenButton,
                                twipsRect(6360, 60, 800, 800));
    cmdOptions = makePictureButton(client, "cmdOptions", "Options", "Options", QStyle::SP_FileDialogListView,
                                   twipsRect(7200, 60, 800, 800));
    Command1 = makePictureButton(client, "Command1", "Visit ", "Visit us!", QStyle::SP_DirHomeIcon,
                                 twipsRect(8040, 60, 2000, 795));
    Command1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Command1->setIconSize(QSize(16, 16));
}

void Form1::buildMessageEditor(QWidget *client)
{
    Frame1 = new MessageEditor(client);
    Frame1->move(twipsToPixels(60), twipsToPixels(MainDesign::frame1Top));
    Label1 = Frame1->Label1;
    txtSubject = Frame1->txtSubject;
    Label7 = Frame1->Label7;
    txtMessage = Frame1->txtMessage;
    lblLength = Frame1->lblLength;
}

void Form1::buildTabArea(QWidget *client)
{
    TabStrip2 = new QTabBar(client);
    TabStrip2->setObjectName(QStringLiteral("TabStrip2"));
    TabStrip2->addTab(QStringLiteral("Your Forums"));
    TabStrip2->addTab(QStringLiteral("Your Posts"));
    TabStrip2->setExpanding(false);
    TabStrip2->setDrawBase(true);
    TabStrip2->setGeometry(twipsRect(60, 5040, 3735, 3000));

    Frame4 = new ForumsPane(client);
    Frame4->setGeometry(twipsRect(180, MainDesign::frame4Top, 3615, 2000));
    cmdAdd2 = Frame4->cmdAdd2;
    cmdDel2 = Frame4->cmdDel2;
    SkinLabel4 = Frame4->SkinLabel4;
    txtUsername = Frame4->txtUsername;
    SkinLabel5 = Frame4->SkinLabel5;
    txtPassword = Frame4->txtPassword;
    lstPosts2 = Frame4->lstPosts2;
    cmdPaste.buttons = {Frame1->cmdPaste0, Frame4->cmdPaste1, Frame4->cmdPaste2, Frame1->cmdPaste3};

    Frame3 = new WatchPane(80, client);
    Frame3->setGeometry(twipsRect(180, MainDesign::frame3Top, 3615, 2000));
    cmdAdd = Frame3->cmdAdd;
    cmdDel = Frame3->cmdDel;
    TabStrip1 = Frame3->TabStrip1;
    cmdReplies = Frame3->cmdReplies;
    lstPosts = Frame3->lstPosts;
    lstNew = Frame3->lstNew;
    lstSizes = Frame3->lstSizes;

    connect(TabStrip2, &QTabBar::currentChanged, this, &Form1::tabStrip2Click);
    tabStrip2Click(0);
}

void Form1::buildBrowser(QWidget *client)
{
    Frame2 = new BrowserPane(client);
    Frame2->move(twipsToPixels(MainDesign::frame2Left), twipsToPixels(MainDesign::frame1Top));
    WebBrowser1 = Frame2->WebBrowser1;
    Text5 = Frame2->Text5;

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

void Form1::buildMenus()
{
    auto addMenu = [this](const char *name, const char *caption) {
        QMenu *menu = menuBar()->addMenu(str(caption));
        menu->setObjectName(str(name));
        return menu;
    };
    auto addItems = [](QMenu *menu, const char *arrayName, std::initializer_list<const char *> captions,
                       QAction **items) {
        int index = 0;
        for (const char *caption : captions) {
            QAction *action = menu->addAction(str(caption));
            action->setObjectName(QStringLiteral("%1%2").arg(str(arrayName)).arg(index));
            items[index++] = action;
        }
    };

    fileMenu = addMenu("fileMenu", "&File");
    addItems(fileMenu, "fileMenuItem", {"&New Message", "&Save Message", "&Load Message", "E&xit"},
             fileMenuItem.data());
    toolsMenu = addMenu("toolsMenu", "&Tools");
    addItems(toolsMenu, "toolsMenuItem",
             {"&Preview", "Auto &Insert", "&Check Replies", "&Options", "Paste Message", "Paste Subject",
              "Paste Username", "Paste Password"},
             toolsMenuItem.data());
    viewMenu = addMenu("viewMenu", "&View");
    addItems(viewMenu, "viewMenuItem", {"&Saved Messages", "&All posts", "&Replies", "&Templates"},
             viewMenuItem.data());
    aboutMenu = addMenu("aboutMenu", "&Help");
    addItems(aboutMenu, "aboutMenuItem", {"View &Help"}, aboutMenuItem.data());
    mnuAbout = addMenu("mnuAbout", "About");
    addItems(mnuAbout, "mnuAboutItem", {"About this software"}, mnuAboutItem.data());

    // A menu item that duplicates a button runs that button's own handler.
    // Queued, like the picture buttons: a command that opens a modal box
    // must not keep a screen reader's "press" call waiting until it closes.
    auto runs = [this](QAction *action, QAbstractButton *button) {
        connect(action, &QAction::triggered, button, &QAbstractButton::click, Qt::QueuedConnection);
    };
    connect(fileMenuItem[0], &QAction::triggered, this, &Form1::newMessage);
    runs(fileMenuItem[1], cmdSave);
    runs(fileMenuItem[2], cmdLoad);
    connect(fileMenuItem[3], &QAction::triggered, this, &Form1::exitProgram);
    runs(toolsMenuItem[0], cmdPreview);
    runs(toolsMenuItem[1], cmdMessage);
    connect(
        toolsMenuItem[2], &QAction::triggered, this,
        [this] {
            TabStrip1->setCurrentIndex(1);
            cmdReplies->click();
        },
        Qt::QueuedConnection);
    runs(toolsMenuItem[3], cmdOptions);
    runs(toolsMenuItem[4], cmdPaste[PasteField::Message]);
    runs(toolsMenuItem[5], cmdPaste[PasteField::Subject]);
    runs(toolsMenuItem[6], cmdPaste[PasteField::UserName]);
    runs(toolsMenuItem[7], cmdPaste[PasteField::Password]);
    runs(viewMenuItem[0], cmdLoad);
    connect(viewMenuItem[1], &QAction::triggered, this, [this] { TabStrip1->setCurrentIndex(0); });
    connect(viewMenuItem[2], &QAction::triggered, this, [this] { TabStrip1->setCurrentIndex(1); });
    runs(viewMenuItem[3], cmdOptions);

    // The desktop's standard keys where there is one. The composer's own
    // commands take Ctrl+Shift, so Ctrl+C, Ctrl+P and Ctrl+I stay the text
    // boxes' and the page's.
    fileMenuItem[0]->setShortcut(QKeySequence::New);
    fileMenuItem[1]->setShortcut(QKeySequence::Save);
    fileMenuItem[2]->setShortcut(QKeySequence::Open);
    // Some platforms' key tables have no Quit; Linux desktops use Ctrl+Q.
    const QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    fileMenuItem[3]->setShortcut(quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit.first());
    toolsMenuItem[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    toolsMenuItem[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    aboutMenuItem[0]->setShortcut(QKeySequence::HelpContents);

    copyMenuItem = new QAction(QStringLiteral("&Copy Message"), toolsMenu);
    copyMenuItem->setObjectName(QStringLiteral("copyMenuItem"));
    copyMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    toolsMenu->insertAction(toolsMenuItem[2], copyMenuItem);
    runs(copyMenuItem, cmdCopy);

    viewMenu->addSeparator();
    reloadMenuItem = viewMenu->addAction(QStringLiteral("Re&load Page"));
    reloadMenuItem->setObjectName(QStringLiteral("reloadMenuItem"));
    reloadMenuItem->setShortcut(QKeySequence::Refresh);
    runs(reloadMenuItem, Frame2->Command7);
    addressMenuItem = viewMenu->addAction(QStringLiteral("Go to &Address"));
    addressMenuItem->setObjectName(QStringLiteral("addressMenuItem"));
    addressMenuItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(addressMenuItem, &QAction::triggered, this, [this] {
        Text5->setFocus(Qt::ShortcutFocusReason);
        Text5->selectAll();
    });
}

void Form1::connectComposer()
{
    // The accessible "press" of a picture button clicks it inside the
    // screen reader's call; queued, the command (and any box it opens) runs
    // after that call has returned.
    connect(cmdPreview, &QToolButton::clicked, this, &Form1::previewMessage, Qt::QueuedConnection);
    connect(cmdCopy, &QToolButton::clicked, this, &Form1::cmdCopyClick, Qt::QueuedConnection);
    // The subject and the draft are remembered after every change, whatever
    // its cause, once typing pauses: writing the settings file on each key
    // took longer than the key itself with a large draft in the file. After
    // the pause a killed process loses neither.
    using namespace SettingsKeys;
    m_draftWriter = new PausedSettingsWriter(std::chrono::milliseconds(500), this);
    m_draftWriter->track(dataSection, lastSubject, [this] { return txtSubject->text(); });
    m_draftWriter->track(dataSection, lastMessage, [this] { return messageBody(); });
    connect(txtSubject, &QLineEdit::textChanged, m_draftWriter, [this] { m_draftWriter->changed(lastSubject); });
    connect(txtMessage, &QPlainTextEdit::textChanged, m_draftWriter,
            [this] { m_draftWriter->changed(lastMessage); });

    // The length as sent follows the text and the format a moment after the
    // last change: converting a long message on every keystroke would slow
    // typing down.
    m_lengthUpdate = new QTimer(this);
    m_lengthUpdate->setSingleShot(true);
    m_lengthUpdate->setInterval(150);
    connect(m_lengthUpdate, &QTimer::timeout, this, &Form1::updateLengthInView);
    const auto later = [this] { m_lengthUpdate->start(); };
    connect(txtMessage, &QPlainTextEdit::textChanged, m_lengthUpdate, later);
    connect(txtSubject, &QLineEdit::textChanged, m_lengthUpdate, later);
    connect(cmbConvert, &QComboBox::currentTextChanged, m_lengthUpdate, later);
    // What New Message emptied can be undone until something is typed.
    const auto typed = [this] {
        if (m_clearedMessage && !(messageBody().isEmpty() && txtSubject->text().isEmpty())) {
            m_clearedMessage.reset();
            statusBar1->withdrawUndo();
        }
    };
    connect(txtSubject, &QLineEdit::textChanged, this, typed);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, typed);
    // What the Status panel said a command did ("MESSAGE SAVED", "Message copied …")
    // is about the message as it was: a change to it takes the text away.
    const auto changed = [this] {
        if (!m_doneText.isEmpty() && statusBar1->panelText(StatusPanel::Status) == m_doneText)
            statusBar1->setPanelText(StatusPanel::Status, QString());
        m_doneText.clear();
    };
    connect(txtSubject, &QLineEdit::textChanged, this, changed);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, changed);
    txtMessage->installEventFilter(this);
    txtSubject->installEventFilter(this);
    connect(statusBar1, &StatusBar1::undoRequested, this, &Form1::undoNewMessage);
}

void Form1::updateLengthInView()
{
    lblLength->setText(lengthInViewText(characterCount(convertedOutgoingText()), characterCount(txtSubject->text())));
}

void Form1::createFeatures()
{
    // The panes read and navigate the page shown in the browser, and speak
    // through the status bar.
    Frame3->setCurrentPage(Frame2);
    Frame4->setCurrentPage(Frame2);
    connect(Frame3, &WatchPane::statusText, statusBar1, &StatusBar1::setPanelText);
    connect(Frame4, &ForumsPane::statusText, statusBar1, &StatusBar1::setPanelText);
    Frame3->setCookieJar(browserCookies());
    m_certificates = new CertificateExceptions(this);
    Frame2->setCertificateExceptions(m_certificates);
    Frame3->setCertificateExceptions(m_certificates);

    // Each paste command is given its box's text at the click; the message
    // converted with the selected format.
    m_paste = new PasteCommands(WebBrowser1, this);
    connect(cmdPaste[PasteField::Subject], &QPushButton::clicked, m_paste,
            [this] { m_paste->paste(PasteField::Subject, txtSubject->text()); });
    connect(cmdPaste[PasteField::UserName], &QPushButton::clicked, m_paste,
            [this] { m_paste->paste(PasteField::UserName, txtUsername->text(), Frame4->selectedAddress()); });
    connect(cmdPaste[PasteField::Password], &QPushButton::clicked, m_paste,
            [this] { m_paste->paste(PasteField::Password, txtPassword->text(), Frame4->selectedAddress()); });
    m_autoInsert = new AutoInsert(WebBrowser1, this, this);
    // The pasted message is watched for on the next pages, as an inserted one.
    connect(cmdPaste[PasteField::Message], &QPushButton::clicked, m_paste, [this] {
        const QString body = messageBody();
        const QString text = convertedOutgoingText(body);
        m_paste->paste(PasteField::Message, text);
        m_autoInsert->armForPastedMessage(text, body);
    });
    connect(m_paste, &PasteCommands::statusText, statusBar1, &StatusBar1::setPanelText);
    connect(cmdMessage, &QPushButton::clicked, m_autoInsert, [this] {
        const QString body = messageBody();
        QList<LinkSpan> links;
        const QString text = convertedOutgoingText(body, &links);
        m_autoInsert->insert(text, body, links);
    });
    // The posted-message check runs after the pane has shown the new address
    // and "Complete".
    connect(Frame2, &BrowserPane::downloadCompleted, m_autoInsert, &AutoInsert::checkPostedMessage);
    // Auto-insert and the watch list feed each other: the page that shows the
    // posted message is watched, and opening a watched post looks for the
    // message again.
    connect(m_autoInsert, &AutoInsert::postedMessageSeen, Frame3, &WatchPane::cmdAddClick);
    connect(Frame3, &WatchPane::watchedPostOpened, m_autoInsert, &AutoInsert::armPostedMessageCheck);

    m_savedMessages = new SavedMessagesCommands(this, this);
    connect(cmdSave, &QToolButton::clicked, m_savedMessages,
            [this] { m_savedMessages->cmdSaveClick(messageBody(), txtSubject->text()); }, Qt::QueuedConnection);
    connect(cmdLoad, &QToolButton::clicked, m_savedMessages, &SavedMessagesCommands::cmdLoadClick,
            Qt::QueuedConnection);
    connect(m_savedMessages, &SavedMessagesCommands::statusText, this,
            [this](StatusPanel panel, const QString &text) {
                if (panel == StatusPanel::Status)
                    sayDone(text);
                else
                    statusBar1->setPanelText(panel, text);
            });
    connect(m_savedMessages, &SavedMessagesCommands::messageChosen, this, [this](const DecodedMessageRecord &record) {
        setMessageBody(record.bodyCrLf);
        if (record.hasSubject)
            txtSubject->setText(record.subject);
        sayDone(QStringLiteral("Saved message loaded"));
    });
    connect(m_autoInsert, &AutoInsert::autoInsertFinished, this, [this](bool inserted) {
        if (inserted)
            sayDone(QStringLiteral("Message inserted into the page"));
    });

    m_templateEditor = new TemplateEditorCommands(this, this);
    connect(cmdOptions, &QToolButton::clicked, m_templateEditor, &TemplateEditorCommands::cmdOptionsClick,
            Qt::QueuedConnection);
    connect(m_templateEditor, &TemplateEditorCommands::templatesChanged, this, &Form1::updateInterface);
    // The templates and the https rule change what the message becomes.
    connect(m_templateEditor, &TemplateEditorCommands::templatesChanged, m_lengthUpdate,
            qOverload<>(&QTimer::start));

    m_schedule = new ScheduledReplyChecks(Frame3->replyChecker(), this);
    m_notifier = new DesktopNotifier(this);
    connect(m_schedule, &ScheduledReplyChecks::newRepliesFound, m_notifier, [this](int count) {
        m_notifier->notify(QStringLiteral("New replies"), newRepliesNotificationText(count));
    });
    connect(m_notifier, &DesktopNotifier::activated, this, &Form1::showNewReplies);
    m_tray = new TrayIcon(trayAvailable(), QIcon(productMark()), this);
    connect(m_tray, &TrayIcon::checkNowRequested, this, [this] {
        // A run under way is left to finish, as the schedule does.
        if (!Frame3->replyChecker()->isRunning())
            Frame3->startReplyCheck();
    });
    connect(m_tray, &TrayIcon::showRequested, this, [this] {
        if (isMinimized())
            showNormal();
        else
            show();
        raise();
        activateWindow();
    });
    connect(m_tray, &TrayIcon::exitRequested, this, &Form1::exitProgram);
    connect(Frame3, &WatchPane::keptNewRepliesChanged, m_tray, &TrayIcon::setNewRepliesCount);
    buildScheduleMenu();
    certificatesMenuItem = toolsMenu->addAction(QStringLiteral("Certificate &Exceptions..."));
    certificatesMenuItem->setObjectName(QStringLiteral("certificatesMenuItem"));
    connect(
        certificatesMenuItem, &QAction::triggered, this,
        [this] {
            CertificateExceptionsDialog dialog(m_certificates, this);
            dialog.exec();
        },
        Qt::QueuedConnection);

    // Spelling in the subject and the message box; off until load() has
    // read the settings.
    m_spelling = new ComposerSpelling(makeSpellChecker(), this);
    m_messageSpelling = new SpellingHighlighter(txtMessage, m_spelling);
    m_subjectSpelling = new SubjectSpelling(txtSubject, m_spelling);
    m_spellingMenu = new SpellingMenu(toolsMenu, m_spelling);

    connect(Command1, &QToolButton::clicked, this, &Form1::websiteRequested);
    connect(aboutMenuItem[0], &QAction::triggered, this, &Form1::helpRequested);
    connect(mnuAboutItem[0], &QAction::triggered, this, &Form1::aboutRequested);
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
    return ::selectorListIndex(cmbConvert->currentIndex(), cmbConvert->itemText(cmbConvert->currentIndex()),
                               cmbConvert->currentText());
}

QString Form1::convertedOutgoingText(QList<LinkSpan> *links) const
{
    return convertedOutgoingText(messageBody(), links);
}

QString Form1::convertedOutgoingText(const QString &body, QList<LinkSpan> *links) const
{
    return convertMessage(outgoingText(body), cmbConvert->currentText(), templateTable(),
                          linkSchemesSetting(), links);
}

void Form1::updateInterface()
{
    cmbConvert->clear();
    cmbConvert->addItems(formatSelectorEntries());
    cmbConvert->setCurrentIndex(0);
}

void Form1::previewMessage()
{
    showMessageBox(this, convertedOutgoingText(), QStringLiteral("message preview"));
}

void Form1::cmdCopyClick()
{
    copyToClipboard(convertedOutgoingText());
    sayDone(QStringLiteral("Message copied to the clipboard"));
}

void Form1::sayDone(const QString &text)
{
    statusBar1->setPanelText(StatusPanel::Status, text);
    m_doneText = text;
}

void Form1::newMessage()
{
    std::pair<QString, QString> cleared{messageBody(), txtSubject->text()};
    txtMessage->clear();
    txtSubject->clear();
    // Nothing to undo when both were empty already.
    if (cleared.first.isEmpty() && cleared.second.isEmpty())
        return;
    m_clearedMessage = std::move(cleared);
    statusBar1->offerUndo(QStringLiteral("Message emptied; Ctrl+Z undoes"));
    m_doneText = statusBar1->panelText(StatusPanel::Status);
}

bool Form1::undoNewMessage()
{
    if (!m_clearedMessage)
        return false;
    const auto [body, subject] = *std::exchange(m_clearedMessage, std::nullopt);
    statusBar1->withdrawUndo();
    setMessageBody(body);
    txtSubject->setText(subject);
    sayDone(QStringLiteral("Message brought back"));
    return true;
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Z in the emptied boxes brings back what New Message emptied; once
    // something is typed it is the boxes' own undo again.
    if ((watched == txtMessage || watched == txtSubject) && m_clearedMessage
        && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo)) {
            key->accept();
            return true;
        }
    }
    if ((watched == txtMessage || watched == txtSubject) && m_clearedMessage && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)) {
            undoNewMessage();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::exitProgram()
{
    Q_EMIT exitRequested();
}

void Form1::tabStrip2Click(int index)
{
    // Exactly one of the two panes is shown.
    const bool forums = index == 0;
    Frame3->setVisible(!forums);
    Frame4->setVisible(forums);
}

QString Form1::newRepliesNotificationText(int count)
{
    return count == 1 ? QStringLiteral("1 watched thread has new replies.")
                      : QStringLiteral("%1 watched threads have new replies.").arg(count);
}

void Form1::buildScheduleMenu()
{
    toolsMenu->addSeparator();
    scheduleMenu = toolsMenu->addMenu(QStringLiteral("Check for New Replies &Automatically"));
    scheduleMenu->setObjectName(QStringLiteral("scheduleMenu"));
    auto *group = new QActionGroup(scheduleMenu);
    const QList<int> choices = ScheduledReplyChecks::choices();
    for (int minutes : choices) {
        const QString caption = minutes == 0
            ? QStringLiteral("Off")
            : QStringLiteral("Check for new replies every %1 minutes").arg(minutes);
        QAction *action = scheduleMenu->addAction(caption);
        action->setObjectName(QStringLiteral("scheduleMenuItem%1").arg(scheduleMenuItems.size()));
        action->setCheckable(true);
        action->setData(minutes);
        group->addAction(action);
        scheduleMenuItems << action;
        connect(action, &QAction::triggered, m_schedule, [this, minutes] { m_schedule->setMinutes(minutes); });
    }
}

void Form1::showNewReplies()
{
    TabStrip2->setCurrentIndex(1);
    TabStrip1->setCurrentIndex(1);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void Form1::load()
{
    if (m_loaded)
        return;
    m_loaded = true;

    const ProductIdentity &identity = loadProductIdentity();
    setWindowTitle(identity.productName + QLatin1String(" by ") + identity.companyName);
    Command1->setText(QLatin1String("Visit ") + identity.webAddress);

    const QString folderNotice = dataFolderNotice();
    if (!folderNotice.isEmpty())
        m_startupNotices << folderNotice;
    // A save of the watch list that a crash cut off between its two renames
    // is finished before anything is read, and what interrupted saves left
    // beside the files is cleared.
    finishInterruptedSaves(dataFolderPath(), DataFiles::createdAtStartup());
    QList<FileFailure> refusedFiles;
    m_uncreatedFiles = DataFiles::createMissingDataFiles(&refusedFiles);
    const auto noteUnreadable = [this](const FileFailure &problem) {
        m_unreadableFiles.insert(problem.file, problem.reason);
    };
    for (const FileFailure &problem : std::as_const(refusedFiles))
        noteUnreadable(problem);

    const WatchListFileContents watched = Frame3->loadWatchList();
    m_schedule->setListed(Frame3->keptNewReplies());
    m_tray->setNewRepliesCount(int(Frame3->keptNewReplies().size()));
    m_tray->loadSetting();
    for (const FileFailure &problem : watched.problems)
        noteUnreadable(problem);
    const ForumsPane::LoadReport logins = Frame4->loadLogins();
    if (!logins.ok)
        noteUnreadable(logins.failure);
    if (logins.unopenedPasswords > 0)
        m_startupNotices << ForumsPane::unopenedPasswordsText(logins.unopenedPasswords, logins.keyProblem);
    // The program's own start page (the product's web address may not be
    // reachable at all), listing the forums just loaded.
    QStringList forums;
    for (int row = 0; row < lstPosts2->count(); ++row)
        forums << lstPosts2->item(row)->text();
    WebBrowser1->setHtml(StartPage::html(identity.productName, forums), StartPage::address());

    loadTemplates();
    updateInterface();
    // Before the draft comes in, so that its first screen is checked at once.
    m_spelling->loadSettings(QLocale::system().name());
    restoreComposer();
    restoreWindowPlacement(this, WindowPlacementKeys::mainWindow);
    m_schedule->loadSetting();
    for (QAction *action : std::as_const(scheduleMenuItems))
        action->setChecked(action->data().toInt() == m_schedule->minutes());

    // From here on a failing step is skipped and the start goes on.
    skinIfEnabled(this);

    reportStartupFileProblems();
}

void Form1::restoreComposer()
{
    using namespace SettingsKeys;
    txtSubject->setText(readSetting(dataSection, lastSubject, firstUseSubject()));
    setMessageBody(restoredMessageBody(readSetting(dataSection, lastMessage, QString())));
    // The body came from the store (or is the first-use text, which is not
    // kept until the window closes): nothing to write back. The subject is
    // written when it differs from what the store holds (on a first start).
    m_draftWriter->markWritten(lastMessage);
    cmbConvert->setCurrentIndex(
        restoredSelectorIndex(readSetting(dataSection, lastConvert, QStringLiteral("0")), cmbConvert->count()));
}

void Form1::reportStartupFileProblems()
{
    QStringList lines;
    if (!m_uncreatedFiles.isEmpty())
        lines << QStringLiteral("These data files could not be created in %1: %2.")
                     .arg(dataFolderPath(), m_uncreatedFiles.join(QLatin1String(", ")));
    if (!m_unreadableFiles.isEmpty()) {
        QString text = QStringLiteral("These data files could not be read and will be left as they are:");
        for (auto file = m_unreadableFiles.cbegin(); file != m_unreadableFiles.cend(); ++file)
            text += QStringLiteral("\r\n") + file.key() + QStringLiteral(": ") + file.value();
        lines << text;
    }
    lines << m_startupNotices;
    if (!lines.isEmpty())
        showMessageBox(this, lines.join(QLatin1String("\r\n\r\n")));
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
    if (!m_unreadableFiles.contains(QString::fromLatin1(DataFiles::forums)))
        Frame4->saveLogins();
    Frame4->wipeLogins();
    // The subject, the body and the format in one rewrite of the settings.
    using namespace SettingsKeys;
    m_draftWriter->flush({{dataSection, lastMessage, messageBody()},
                          {dataSection, lastConvert, QString::number(selectorListIndex())}});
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
    // Closing the main window is never refused, nor held up by a page's
    // dialog.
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
    auto setHeight = [](QWidget *w, int twips) { w->resize(w->width(), twipsToPixels(twips)); };
    auto setWidth = [](QWidget *w, int twips) { w->resize(twipsToPixels(twips), w->height()); };
    Frame1->setBodyHeight(g.txtMessageHeight);
    auto setTop = [](QWidget *w, int twips) { w->move(w->x(), twipsToPixels(twips)); };
    setTop(TabStrip2, g.tabStrip2Top);
    setTop(Frame3, g.frame3Top);
    setTop(Frame4, g.frame4Top);
    setHeight(Frame3, g.frame3Height);
    setHeight(Frame4, g.frame4Height);
    setHeight(lstPosts, g.lstPostsHeight);
    setHeight(lstPosts2, g.lstPosts2Height);
    setHeight(lstNew, g.lstNewHeight);
    Frame2->resize(twipsToPixels(g.frame2Width), twipsToPixels(g.frame2Height));
    WebBrowser1->resize(twipsToPixels(g.webBrowserWidth), twipsToPixels(g.webBrowserHeight));
    statusBar1->setPanelWidth(StatusPanel::Status, twipsToPixels(g.panel1Width));
    statusBar1->setPanelWidth(StatusPanel::Details, twipsToPixels(g.panel2Width));
    statusBar1->setPanelWidth(StatusPanel::Progress, twipsToPixels(g.panel3Width));
    setWidth(Text5, g.text5Width);
    Frame2->Command3->move(twipsToPixels(g.command3Left), Frame2->Command3->y());
    setWidth(Command1, g.command1Width);
    setHeight(TabStrip2, g.tabStrip2Height);
    m_inLayout = false;
}
