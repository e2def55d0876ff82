#pragma once

#include "formatting/LinkConversion.h"
#include "ui/main/StartupReport.h"

#include <QMainWindow>

class BrowserPane;
class CommandStrip;
class ComposerCommands;
class ComposerSpelling;
class ForumsPane;
class MainMenus;
class MessageEditor;
class QTabBar;
class SavedMessagesCommands;
class ScheduledReplyChecks;
class StatusBar1;
class TemplateEditorCommands;
class TrayIcon;
class WatchPane;

// The main window: the hub that lays out the panes, connects the commands
// and runs start-up and shutdown. Each pane builds and keeps its own
// controls; the window asks the panes for what it needs.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up, once before the first show; its silent part, readData, runs in the splash's wait.
    void readData();
    void load();
    // Refills the format selector from the template table; selects "text".
    void updateInterface();

    // The composer body with CR LF line breaks, as the rest of the program sees it.
    QString messageBody() const;
    void setMessageBody(const QString &body);
    // The body plus two line breaks, converted with the selected format;
    // links, when given, receives where the conversion wrote its links.
    QString convertedOutgoingText(QList<LinkSpan> *links = nullptr) const;
    // The selector's list position; -1 when it shows a typed text.
    int selectorListIndex() const;
    // The outer height (twips) at the designed size with the menu bar and
    // frame the window has now; a taller window's extra goes to the message.
    int designedOuterHeight() const;

    // Shutdown, in the order the program runs it (see Program): the watch
    // list, the logins and the draft are saved once (a second call does
    // nothing), the two dialogs of this window unloaded, and the page closed
    // when the program goes on without this window.
    void saveAtShutdown();
    void unloadTemplateEditor();
    void unloadSavedMessagesDialog();
    void closePage();

    // The text of the notification after a scheduled check found new replies.
    static QString newRepliesNotificationText(int count);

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
    // The window brought up on "Your Posts" › "New Replies " (a click on
    // the new-replies notification).
    void showNewReplies();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildPanes(QWidget *client);
    void connectComposer();
    void createFeatures();
    void connectReplyChecks();
    void applyLayout();

    CommandStrip *m_strip = nullptr;
    MessageEditor *Frame1 = nullptr;
    QTabBar *TabStrip2 = nullptr;
    ForumsPane *Frame4 = nullptr; // "Your Forums"
    WatchPane *Frame3 = nullptr;  // "Your Posts"
    BrowserPane *Frame2 = nullptr;
    StatusBar1 *statusBar1 = nullptr;
    MainMenus *m_menus = nullptr;
    ComposerCommands *m_composer = nullptr;
    SavedMessagesCommands *m_savedMessages = nullptr;
    TemplateEditorCommands *m_templateEditor = nullptr;
    ScheduledReplyChecks *m_schedule = nullptr;
    TrayIcon *m_tray = nullptr;
    ComposerSpelling *m_spelling = nullptr;
    StartupReport m_startup;
    enum class Started { No, DataRead, Loaded } m_started = Started::No;
    bool m_unloaded = false;
    bool m_inLayout = false;
};
