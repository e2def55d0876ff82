#include "ui/main/StatusBar1.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// Where a panel's label and text are kept; -1 for a value outside the enum.
int slot(StatusPanel panel)
{
    const int number = static_cast<int>(panel);
    return number >= static_cast<int>(StatusPanel::Status) && number <= static_cast<int>(StatusPanel::Progress)
        ? number - static_cast<int>(StatusPanel::Status)
        : -1;
}

} // namespace

StatusBar1::StatusBar1(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // A screen reader reads a label's accessible name; leaving it empty makes
    // the name the panel's current text, and the description says which panel.
    const char *descriptions[] = {"Status", "Details", "Progress"};
    for (int i = 0; i < 3; ++i) {
        // Placed by hand rather than through QStatusBar's own layout: the
        // panels have the exact widths of the window's layout rules, side by
        // side, and the last one takes what is left.
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setAccessibleDescription(QString::fromLatin1(descriptions[i]));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        m_panels[i] = label;
    }
    cmdUndo = new QToolButton(this);
    cmdUndo->setObjectName(QStringLiteral("cmdUndo"));
    cmdUndo->setText(QStringLiteral("Undo"));
    cmdUndo->setAccessibleName(QStringLiteral("Undo"));
    cmdUndo->setAutoRaise(true);
    cmdUndo->hide();
    m_undoTimer = new QTimer(this);
    m_undoTimer->setSingleShot(true);
    m_undoTimer->setInterval(undoOffered);
    connect(m_undoTimer, &QTimer::timeout, this, &StatusBar1::withdrawUndo);
    connect(cmdUndo, &QToolButton::clicked, this, [this] {
        withdrawUndo();
        Q_EMIT undoRequested();
    });
    placePanels();
}

void StatusBar1::offerUndo(const QString &text)
{
    setPanelText(StatusPanel::Status, text);
    cmdUndo->show();
    cmdUndo->raise();
    placePanels();
    m_undoTimer->start();
}

void StatusBar1::withdrawUndo()
{
    m_undoTimer->stop();
    cmdUndo->hide();
}

void StatusBar1::setPanelText(StatusPanel panel, const QString &text)
{
    const int index = slot(panel);
    if (index < 0)
        return;
    m_texts[index] = text;
    // Each new text would otherwise repaint the bar: a check run of a
    // thousand fast posts spent most of its time drawing texts nobody could
    // read.
    m_drawing.request();
}

void StatusBar1::showTexts()
{
    placePanels();
}

int StatusBar1::textWidth(int index) const
{
    if (m_texts[index].isEmpty())
        return 0;
    const QLabel *label = m_panels[index];
    // Panel 1 makes room for the undo button when it shows.
    const int button = index == 0 && !cmdUndo->isHidden() ? cmdUndo->sizeHint().width() : 0;
    return label->fontMetrics().horizontalAdvance(m_texts[index]) + 2 * label->frameWidth() + 2 * label->margin()
        + label->fontMetrics().averageCharWidth() + button;
}

QString StatusBar1::panelText(StatusPanel panel) const
{
    const int index = slot(panel);
    return index >= 0 ? m_texts[index] : QString();
}

void StatusBar1::setPanelWidth(StatusPanel panel, int pixels)
{
    const int index = slot(panel);
    if (index < 0)
        return;
    m_widths[index] = qMax(0, pixels);
    placePanels();
}

void StatusBar1::setPanelWidths(int status, int details, int progress)
{
    setPanelWidth(StatusPanel::Status, status);
    setPanelWidth(StatusPanel::Details, details);
    setPanelWidth(StatusPanel::Progress, progress);
}

QLabel *StatusBar1::panel(StatusPanel panel) const
{
    const int index = slot(panel);
    return index >= 0 ? m_panels[index] : nullptr;
}

void StatusBar1::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    placePanels();
}

void StatusBar1::placePanels()
{
    // The layout's widths, except that panel 1's and panel 3's short texts
    // ("MESSAGE SAVED", "Downloaded 1234 from 5678 (100%)") are never cut:
    // they take what they need from panel 2, whose long texts (addresses)
    // end in "…" instead, with the whole text as its tool tip.
    // In a window too narrow for both, panel 1 gives up what its text does
    // not need, and only then panel 3 ends in "…" too.
    std::array<int, 3> widths = m_widths;
    const int total = this->width();
    const int need1 = qMin(textWidth(0), total);
    widths[0] = qMax(widths[0], need1);
    widths[2] = qMax(0, qMin(widths[2], total - widths[0] - widths[1]));
    const int need3 = textWidth(2);
    if (widths[2] < need3) {
        widths[1] = qMax(0, total - widths[0] - need3);
        if (widths[1] == 0)
            widths[0] = qMax(need1, qMin(widths[0], total - need3));
        widths[2] = qMax(0, total - widths[0] - widths[1]);
    }
    int left = 0;
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setGeometry(left, 1, widths[i], qMax(0, height() - 2));
        left += widths[i];
    }
    for (int i = 0; i < 3; ++i) {
        QLabel *label = m_panels[i];
        const int room = widths[i] - 2 * label->frameWidth() - 2 * label->margin();
        const QString shown = textWidth(i) > widths[i]
            ? label->fontMetrics().elidedText(m_texts[i], Qt::ElideRight, qMax(0, room))
            : m_texts[i];
        if (label->text() != shown)
            label->setText(shown);
        const QString tip = shown == m_texts[i] ? QString() : m_texts[i];
        if (label->toolTip() != tip)
            label->setToolTip(tip);
    }
    // The undo button sits inside panel 1, at its right end.
    const QRect first = m_panels[0]->geometry();
    const int buttonWidth = qMin(first.width(), cmdUndo->sizeHint().width());
    cmdUndo->setGeometry(first.right() + 1 - buttonWidth, first.top(), buttonWidth, first.height());
}
