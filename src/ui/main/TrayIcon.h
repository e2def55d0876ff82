#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class QSystemTrayIcon;

// Whether the desktop shows tray icons; tests put their own answer in place
// (an empty function restores the desktop's).
bool trayAvailable();
void setTrayAvailabilityCheck(std::function<bool()> check);

// The icon in the desktop's tray, where there is one: "Check now", how many
// threads have new replies, and "Keep checking in the background" (kept in
// the settings store, off when missing), which lets the window close into
// the tray with the schedule still running. Where the desktop has no tray
// there is neither icon nor menu, and closing the window ends the program
// as before.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(bool available, const QIcon &icon, QObject *parent = nullptr);
    ~TrayIcon() override;

    bool isAvailable() const { return m_icon != nullptr; }
    // Null without a tray.
    QMenu *menu() const { return m_menu; }
    QSystemTrayIcon *icon() const { return m_icon; }

    QAction *checkNowItem = nullptr;
    QAction *countItem = nullptr;
    QAction *keepCheckingItem = nullptr;
    QAction *showItem = nullptr;
    QAction *exitItem = nullptr;

    // Reads "Keep checking in the background" from the settings store.
    void loadSetting();
    bool keepsChecking() const;
    // Closing the main window only hides it: there is a tray to bring it
    // back from and the user asked for it.
    bool keepsRunningWhenClosed() const { return isAvailable() && keepsChecking(); }

    void setNewRepliesCount(int count);
    static QString countText(int count);

Q_SIGNALS:
    void checkNowRequested();
    void showRequested();
    void exitRequested();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
