#pragma once

#include "kit/widgets/PacedUpdate.h"
#include "kit/widgets/StatusPanel.h"

#include <QStatusBar>
#include <QString>

#include <array>

class QLabel;
class QTimer;
class QToolButton;

// The main window's status bar: its three panels (StatusPanel) side by side.
class StatusBar1 : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar1(QWidget *parent = nullptr);

    // panelText() is always the last text set; a value outside StatusPanel
    // is ignored. The panels show it at once, except that texts arriving
    // faster than the
    // eye can follow (a check run's steps, a download's progress) are drawn
    // at most every drawInterval, the latest one each time.
    static constexpr int drawInterval = 50; // ms
    void setPanelText(StatusPanel panel, const QString &text);
    QString panelText(StatusPanel panel) const;
    void setPanelWidth(StatusPanel panel, int pixels);
    // The three panels' widths at once, as the window lays itself out.
    void setPanelWidths(int status, int details, int progress);
    QLabel *panel(StatusPanel panel) const;

    // Says text in the Status panel with an "Undo" button at its right end for
    // undoOffered milliseconds; pressing it says undoRequested. A new offer
    // replaces the old one; withdrawUndo takes it back early.
    static constexpr int undoOffered = 10000; // ms
    void offerUndo(const QString &text);
    void withdrawUndo();

Q_SIGNALS:
    void undoRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *cmdUndo = nullptr;

    void placePanels();
    void showTexts();
    // The width panel index (from 0) needs for its whole text.
    int textWidth(int index) const;

    std::array<QLabel *, 3> m_panels{};
    std::array<QString, 3> m_texts;
    PacedUpdate m_drawing{std::chrono::milliseconds(drawInterval), [this] { showTexts(); }};
    std::array<int, 3> m_widths{250, 280, 210};
    QTimer *m_undoTimer = nullptr;
};
