#include "ui/main/StatusBar1.h"

#include <QLabel>

StatusBar1::StatusBar1(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // A screen reader reads a label's accessible name; leaving it empty makes
    // the name the panel's current text, and the description says which panel.
    const char *descriptions[] = {"Status", "Details", "Progress"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        label->setAccessibleDescription(QString::fromLatin1(descriptions[i]));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        // Panel 3 takes the remaining width; the other two get theirs from
        // the window's layout rules.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_panels[i] = label;
        addWidget(label, i == 2 ? 1 : 0);
    }
}

void StatusBar1::setPanelText(int panel, const QString &text)
{
    if (QLabel *label = this->panel(panel))
        label->setText(text);
}

QString StatusBar1::panelText(int panel) const
{
    QLabel *label = this->panel(panel);
    return label ? label->text() : QString();
}

void StatusBar1::setPanelWidth(int panel, int pixels)
{
    QLabel *label = this->panel(panel);
    if (!label)
        return;
    if (panel == 3)
        label->setMaximumWidth(pixels);
    else
        label->setFixedWidth(pixels);
}

QLabel *StatusBar1::panel(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1] : nullptr;
}
