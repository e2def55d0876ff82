#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The first window of the program: our picture and one line of promotion
// while the identity and the skin are set up; on the 75th tick of its timer
// it hands over to the main window and hides. It stays loaded, hidden, until
// the main window's shutdown unloads it.
//
// The main window's controls are built while the splash waits, on the first
// tick after the splash is on the screen. Building them holds up the timer;
// the ticks missed meanwhile then follow one by one without waiting, as far
// as the 2 ms interval has passed since the timer started, so the wait and
// the building overlap instead of adding up. Every tick still adds 2 to
// intTemp and the hand-over is still the 75th tick, never before 150 ms.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // loadMainWindow runs the main window's start-up and shows it (creating
    // the window first when buildMainWindow has not). buildMainWindow, when
    // given, creates the main window's controls.
    explicit frmSplash(std::function<void()> loadMainWindow, std::function<void()> buildMainWindow = {},
                       QWidget *parent = nullptr);

    // Reads the product identity, skins the window and starts the skin
    // engine (when the skin is on), then enables Timer2.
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
    std::function<void()> m_buildMainWindow;
    QElapsedTimer m_waiting;
};
