#pragma once

#include <QList>
#include <QObject>

class BrowserPane;
class CommandStrip;
class ForumsPane;
class MessageEditor;
class QAction;
class QMenu;
class QMenuBar;
class WatchPane;

// The main window's menu bar: File, Tools, View, Help and About, the
// desktop's standard keys, and Tools › "Check for New Replies
// Automatically" and "Certificate Exceptions...". An item that duplicates a
// button runs that button's own command; the others are the signals below.
// Items are named as in their arrays ("fileMenuItem3", "scheduleMenuItem2").
class MainMenus : public QObject
{
    Q_OBJECT
public:
    struct Panes {
        CommandStrip *strip = nullptr;
        MessageEditor *editor = nullptr;
        ForumsPane *forums = nullptr;
        WatchPane *watch = nullptr;
        BrowserPane *browser = nullptr;
    };

    // scheduleChoices: the minutes between automatic checks, 0 for "Off".
    MainMenus(QMenuBar *bar, const Panes &panes, const QList<int> &scheduleChoices, QObject *parent);

    // The Tools menu, for the items the spelling adds to it.
    QMenu *toolsMenu() const { return m_tools; }
    // The schedule item for `minutes` checked.
    void showSchedule(int minutes);

Q_SIGNALS:
    void newMessageChosen();
    void exitChosen();
    void helpChosen();
    void aboutChosen();
    void certificatesChosen();
    void scheduleChosen(int minutes);

private:
    void addScheduleMenu(const QList<int> &choices);

    QMenu *m_tools = nullptr;
    QList<QAction *> m_scheduleItems;
};
