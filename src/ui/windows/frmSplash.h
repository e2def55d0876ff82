#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The first window of the program: our picture and one line of promotion
// while the identity and the skin are set up; on the 75th tick of its timer
// it hands over to the main window and hides. It stays loaded, hidden, until
// the main window's shutdown unloads it.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // loadMainWindow creates the main window, runs its start-up and shows it.
    explicit frmSplash(std::function<void()> loadMainWindow, QWidget *parent = nullptr);

    // Clears endOnWebsiteClose, reads the product identity, skins the window
    // and starts the skin engine, then enables Timer2.
    void load();

    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr;
    QTimer *Timer2 = nullptr;
    qint16 intTemp = 0;

    static constexpr int timerIntervalMs = 2;
    // intTemp before the tick that hands over: the 75th tick.
    static constexpr qint16 handOverCount = 148;

private:
    void timer2Timer();

    std::function<void()> m_loadMainWindow;
};
