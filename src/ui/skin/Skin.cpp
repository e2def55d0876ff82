#include "ui/skin/Skin.h"

#include "ui/skin/CoveredLabelAccessible.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/WindowFont.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

namespace {

// The skin: cool grey-blue surfaces, near-white fields, dark slate text and
// one muted blue for selection, links and frame titles.
const QColor controlBackgroundColour(0xF4, 0xF7, 0xFA);
const QColor controlTextColour(0x1D, 0x27, 0x33);
const QColor pictureBackgroundColour(0xDA, 0xE4, 0xEE);

const QColor windowColour(0xE6, 0xEB, 0xF0);
const QColor accentColour(0x2F, 0x62, 0x94);
const QColor disabledTextColour(0x8A, 0x95, 0xA1);

QPalette skinPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, windowColour);
    p.setColor(QPalette::WindowText, controlTextColour);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xEE, 0xF2, 0xF6));
    p.setColor(QPalette::Text, controlTextColour);
    p.setColor(QPalette::PlaceholderText, QColor(0x76, 0x83, 0x90));
    p.setColor(QPalette::Button, controlBackgroundColour);
    p.setColor(QPalette::ButtonText, controlTextColour);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xEC, 0xF0, 0xF4));
    p.setColor(QPalette::Mid, QColor(0xB6, 0xC1, 0xCC));
    p.setColor(QPalette::Dark, QColor(0x8C, 0x99, 0xA6));
    p.setColor(QPalette::Shadow, QColor(0x55, 0x60, 0x6B));
    p.setColor(QPalette::Highlight, accentColour);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accentColour);
    p.setColor(QPalette::LinkVisited, QColor(0x5B, 0x4A, 0x8A));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE8));
    p.setColor(QPalette::ToolTipText, controlTextColour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledTextColour);
    p.setColor(QPalette::Disabled, QPalette::Base, windowColour);
    return p;
}

// Only what the palette cannot say: framed groups with a coloured title and a
// quiet status bar. Buttons and fields are left to the palette so applySkin's
// colours show.
const char skinStyleSheet[] =
    "QGroupBox { border: 1px solid #AEBBC8; border-radius: 4px; margin-top: 0.6em; }\n"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 8px; padding: 0 3px; color: #24527F; }\n"
    "QStatusBar { border-top: 1px solid #B6C1CC; }\n"
    "QStatusBar::item { border: none; }\n"
    "QToolTip { border: 1px solid #AEBBC8; padding: 2px; }\n";

struct EngineState {
    bool running = false;
    QString previousStyle;
    QPalette previousPalette;
    QFont previousFont;
    QString previousStyleSheet;
};

EngineState &engine()
{
    static EngineState state;
    return state;
}

void setColours(QWidget *widget, const QColor &background, const QColor *text)
{
    QPalette p = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, background);
        if (text)
            p.setColor(group, QPalette::Text, *text);
    }
    widget->setPalette(p);
}

bool isPictureLabel(const QLabel *label)
{
    return !label->pixmap().isNull();
}

const QRegularExpression &twinNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^SkinLabel(\\d+)$"));
    return pattern;
}

// Labels that the program keeps changing (status bar panels) or that ask to be
// left alone get no twin: a twin shows the caption it was made with. Labels a
// window names "SkinLabel<n>" are skinned labels by design, not plain ones.
bool wantsTwin(QLabel *label, QWidget *window)
{
    if (qobject_cast<SkinnedLabel *>(label) || isPictureLabel(label))
        return false;
    if (twinNamePattern().match(label->objectName()).hasMatch())
        return false;
    if (label->property("skinNoTwin").toBool() || CoveredLabelAccessible::isCovered(label))
        return false;
    for (QWidget *w = label->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<QStatusBar *>(w))
            return false;
    }
    return label->parentWidget() != nullptr;
}

// The highest n of the window's skinned labels, designed or made as twins.
int highestTwinIndex(QWidget *window)
{
    int highest = 0;
    const auto labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        const QRegularExpressionMatch m = twinNamePattern().match(label->objectName());
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return highest;
}

// Push buttons and the picture buttons of the top strip are command buttons;
// check boxes, radio buttons and the tab bar's scroll arrows are not.
bool isCommandButton(const QAbstractButton *button)
{
    if (qobject_cast<const QPushButton *>(button))
        return true;
    return qobject_cast<const QToolButton *>(button) && !qobject_cast<const QTabBar *>(button->parentWidget());
}

} // namespace

SkinColours skinColours()
{
    return {controlBackgroundColour, controlTextColour, pictureBackgroundColour};
}

void applySkin(QWidget *window)
{
    if (!window)
        return;
    const SkinColours colours = skinColours();
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (qobject_cast<SkinnedLabel *>(w))
            continue;
        if (w->property("skinPicture").toBool()) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, colours.pictureBackground);
            w->setPalette(p);
            w->setAutoFillBackground(true);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && isCommandButton(button)) {
            QPalette p = button->palette();
            p.setColor(QPalette::Button, colours.controlBackground);
            button->setPalette(p);
        } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
                   || qobject_cast<QTextEdit *>(w) || qobject_cast<QComboBox *>(w)
                   || qobject_cast<QAbstractItemView *>(w)) {
            setColours(w, colours.controlBackground, &colours.controlText);
            if (qobject_cast<QComboBox *>(w)) {
                // A combo box draws its face with the button colour.
                QPalette p = w->palette();
                p.setColor(QPalette::Button, colours.controlBackground);
                p.setColor(QPalette::ButtonText, colours.controlText);
                w->setPalette(p);
            }
        } else if (auto *label = qobject_cast<QLabel *>(w); label && isPictureLabel(label)) {
            QPalette p = label->palette();
            p.setColor(QPalette::Window, colours.pictureBackground);
            label->setPalette(p);
            label->setAutoFillBackground(true);
        }
    }
}

void addSkinnedLabels(QWidget *window)
{
    if (!window)
        return;
    int next = highestTwinIndex(window) + 1;
    // Taken before any twin exists, so new twins are never twinned.
    const auto labels = window->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!wantsTwin(label, window))
            continue;
        auto *twin = new SkinnedLabel(label->parentWidget());
        twin->setObjectName(QStringLiteral("SkinLabel") + QString::number(next++));
        twin->cover(label);
        CoveredLabelAccessible::markCovered(label);
    }
}

void startSkinEngine()
{
    EngineState &state = engine();
    if (state.running)
        return;
    state.previousStyle = QApplication::style() ? QApplication::style()->name() : QString();
    state.previousPalette = QApplication::palette();
    state.previousFont = QApplication::font();
    state.previousStyleSheet = qApp->styleSheet();

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(skinPalette());
    // The skin's font for every control: under the style sheet a window's
    // own font does not reach every child (a main window's central widget
    // takes the application's).
    QApplication::setFont(windowFont());
    qApp->setStyleSheet(QString::fromLatin1(skinStyleSheet));
    state.running = true;
}

void stopSkinEngine()
{
    EngineState &state = engine();
    if (!state.running)
        return;
    state.running = false;
    qApp->setStyleSheet(state.previousStyleSheet);
    if (!state.previousStyle.isEmpty()) {
        if (QStyle *style = QStyleFactory::create(state.previousStyle))
            QApplication::setStyle(style);
    }
    QApplication::setPalette(state.previousPalette);
    QApplication::setFont(state.previousFont);
}

bool skinEngineRunning()
{
    return engine().running;
}

void setAlwaysOnTop(QWidget *window, bool onTop)
{
    if (!window || !window->isWindow())
        return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;

    const bool wasVisible = window->isVisible();
    const Qt::WindowStates states = window->windowState();
    const QRect geometry = window->geometry();
    const QRect normalGeometry = window->normalGeometry();
    const bool hadNoActivate = window->testAttribute(Qt::WA_ShowWithoutActivating);

    // Changing a window flag re-creates a shown window and hides it.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (!wasVisible)
        return;

    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        if (normalGeometry.isValid())
            window->setGeometry(normalGeometry);
        window->setWindowState(states);
    } else {
        window->setGeometry(geometry);
    }
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, hadNoActivate);
}
