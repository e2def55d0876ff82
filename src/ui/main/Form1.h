#pragma once

#include "formatting/LinkConversion.h"
#include "kit/widgets/SaveReporter.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/StatusBar1.h"
#include "webforms/PasteField.h"

#include <QMainWindow>
#include <QMap>

#include <array>
#include <optional>
#include <utility>

class BrowserPane;
class CertificateExceptions;
class DesktopNotifier;
class ScheduledReplyChecks;
class TrayIcon;
class AutoInsert;
class ForumsPane;
class PasteCommands;
class SavedMessagesCommands;
class TemplateEditorCommands;
class MessageEditor;
class PausedSettingsWriter;
class WatchPane;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabBar;
class QTimer;
class QToolButton;
class QWebEngineView;
class StatusBar1;
class ComposerSpelling;
class SpellingHighlighter;
class SpellingMenu;
class SubjectSpelling;

// The main window: the hub that lays out the panes, connects the commands
// and runs start-up and shutdown. Each pane builds its own controls; the
// window keeps the program's names for them.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up sequence; run once before the window is first shown.
    void load();

    // Refills the format selector from the template table; selects "text".
    void updateInterface();

    // The composer body with CR LF line breaks, as the rest of the program
    // sees it.
    QString messageBody() const;
    void setMessageBody(const QString &body);
    // The body plus two line breaks, converted with the selected format.
    // links, when given, receives where the conversion wrote its links.
    QString convertedOutgoingText(QList<LinkSpan> *links = nullptr) const;
    QString convertedOutgoingText(const QString &body, QList<LinkSpan> *links = nullptr) const;
    // The selector's list position; -1 when it shows a typed text.
    int selectorListIndex() const;

    // Shutdown, in the order the program runs it (see Program): the watch
    // list, the logins and the draft are saved once (a second call does
    // nothing), the two dialogs of this window unloaded, and the page closed
    // when the program goes on without this window.
    void saveAtShutdown();
    void unloadTemplateEditor();
    void unloadSavedMessagesDialog();
    void closePage();

    // The feature parts of the window, for tests.
    WatchPane *watchPane() const { return Frame3; }
    AutoInsert *autoInsert() const { return m_autoInsert; }
    ForumsPane *forumsPane() const { return Frame4; }
    ScheduledReplyChecks *scheduledReplyChecks() const { return m_schedule; }
    TrayIcon *trayIcon() const { return m_tray; }
    CertificateExceptions *certificateExceptions() const { return m_certificates; }
    DesktopNotifier *notifier() const { return m_notifier; }
    ComposerSpelling *spelling() const { return m_spelling; }
    SpellingMenu *spellingMenu() const { return m_spellingMenu; }
    SubjectSpelling *subjectSpelling() const { return m_subjectSpelling; }
    PausedSettingsWriter *draftWriter() const { return m_draftWriter; }

    // The text of the notification after a scheduled check found new replies.
    static QString newRepliesNotificationText(int count);

    // Top strip.
    QPushButton *cmdMessage = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbConvert = nullptr;
    QToolButton *cmdPreview = nullptr;
    QToolButton *cmdCopy = nullptr;
    QToolButton *cmdSave = nullptr;
    QToolButton *cmdLoad = nullptr;
    QToolButton *cmdOptions = nullptr;
    QToolButton *Command1 = nullptr;

    // "Message Editor" and the two panes under the tabs build their own
    // controls; these are the window's names for them.
    MessageEditor *Frame1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtSubject = nullptr;
    QLabel *Label7 = nullptr;
    ComposerTextEdit *txtMessage = nullptr;
    // The paste buttons, one for each field they type into.
    struct PasteButtons {
        std::array<QPushButton *, 4> buttons{};
        QPushButton *operator[](PasteField field) const { return buttons.at(static_cast<std::size_t>(field)); }
    } cmdPaste;
    QLabel *lblLength = nullptr;

    // The two-tab area.
    QTabBar *TabStrip2 = nullptr;
    ForumsPane *Frame4 = nullptr; // "Your Forums"
    QPushButton *cmdAdd2 = nullptr;
    QPushButton *cmdDel2 = nullptr;
    QLabel *SkinLabel4 = nullptr;
    QLineEdit *txtUsername = nullptr;
    QLabel *SkinLabel5 = nullptr;
    QLineEdit *txtPassword = nullptr;
    QListWidget *lstPosts2 = nullptr;
    WatchPane *Frame3 = nullptr;      // "Your Posts"
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDel = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QPushButton *cmdReplies = nullptr;
    QListWidget *lstPosts = nullptr;
    QListWidget *lstNew = nullptr;
    QListWidget *lstSizes = nullptr; // never visible

    // "Browser".
    BrowserPane *Frame2 = nullptr;
    QWebEngineView *WebBrowser1 = nullptr;
    QLineEdit *Text5 = nullptr;

    StatusBar1 *statusBar1 = nullptr;

    // Menus; items are numbered from 0 as in their arrays.
    QMenu *fileMenu = nullptr;
    QMenu *toolsMenu = nullptr;
    QMenu *viewMenu = nullptr;
    QMenu *aboutMenu = nullptr;
    QMenu *mnuAbout = nullptr;
    std::array<QAction *, 4> fileMenuItem{};
    std::array<QAction *, 8> toolsMenuItem{};
    std::array<QAction *, 4> viewMenuItem{};
    std::array<QAction *, 1> aboutMenuItem{};
    std::array<QAction *, 1> mnuAboutItem{};
    // Commands that had a button but no menu entry, each with its key:
    // Tools › "&Copy Message", View › "Re&load Page" and "Go to &Address".
    QAction *copyMenuItem = nullptr;
    QAction *reloadMenuItem = nullptr;
    QAction *addressMenuItem = nullptr;
    // Tools › "Check for New Replies Automatically": "Off", then one
    // "Check for new replies every N minutes" per choice.
    QMenu *scheduleMenu = nullptr;
    QList<QAction *> scheduleMenuItems;
    // Tools › "Certificate Exceptions…".
    QAction *certificatesMenuItem = nullptr;

Q_SIGNALS:
    // Commands for the windows around this one.
    void helpRequested();
    void aboutRequested();
    void websiteRequested();
    // "E&xit": the program shuts down and ends.
    void exitRequested();
    // The window has closed (it is hidden, not deleted).
    void closed();

public Q_SLOTS:
    void previewMessage();
    void cmdCopyClick();
    // "&New Message": empties both boxes; the old message can be had back
    // with Ctrl+Z in either box until something is typed, or with the
    // status bar's "Undo" for a few seconds.
    void newMessage();
    // Puts back the message New Message emptied; false when there is none.
    bool undoNewMessage();
    void exitProgram();
    void tabStrip2Click(int index);
    // Brings the window up on "Your Posts" › "New Replies " (a click on the
    // new-replies notification).
    void showNewReplies();

    // The outer height (twips) the window has at its designed size with the
    // menu bar and frame it has now: the layout gives a taller window's extra
    // height to the message box.
    int designedOuterHeight() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Says in the Status panel what a command did for the message; the text goes when
    // the message changes.
    void sayDone(const QString &text);

private:
    void buildTopStrip(QWidget *client);
    void buildMessageEditor(QWidget *client);
    void buildTabArea(QWidget *client);
    void buildBrowser(QWidget *client);
    void buildMenus();
    void buildScheduleMenu();
    void connectComposer();
    void createFeatures();
    void applyLayout();
    void restoreComposer();
    void reportStartupFileProblems();
    void showSettingsSaveResult(const QString &error);
    void updateLengthInView();

    PasteCommands *m_paste = nullptr;
    AutoInsert *m_autoInsert = nullptr;
    SavedMessagesCommands *m_savedMessages = nullptr;
    // The subject and the draft, written when typing pauses and at shutdown.
    PausedSettingsWriter *m_draftWriter = nullptr;
    TemplateEditorCommands *m_templateEditor = nullptr;
    ScheduledReplyChecks *m_schedule = nullptr;
    TrayIcon *m_tray = nullptr;
    // The certificates the user trusted in the browser, for the browser and
    // the watch list's probes alike.
    CertificateExceptions *m_certificates = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    QTimer *m_lengthUpdate = nullptr;
    ComposerSpelling *m_spelling = nullptr;
    SpellingHighlighter *m_messageSpelling = nullptr;
    SubjectSpelling *m_subjectSpelling = nullptr;
    SpellingMenu *m_spellingMenu = nullptr;
    SaveReporter m_settingsSaveReporter{
        [this](const QString &text) { statusBar1->setPanelText(StatusPanel::Status, text); }};
    QStringList m_startupNotices;
    // Data files that existed but could not be read at start-up, with the
    // reason: they are never overwritten at shutdown, so nothing in them is
    // lost.
    QMap<QString, QString> m_unreadableFiles;
    QStringList m_uncreatedFiles;
    // The message New Message emptied, while it can still be undone.
    std::optional<std::pair<QString, QString>> m_clearedMessage;
    QString m_doneText;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_inLayout = false;
};
