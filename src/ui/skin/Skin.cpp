#include "ui/skin/Skin.h"

#include "app/ProductIdentity.h"

#include "ui/skin/CoveredLabelAccessible.h"
#include "ui/skin/SkinnedLabel.h"
#include "kit/widgets/WindowFont.h"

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
// one muted blue for selection, links and frame titles. On a desktop with a
// dark colour scheme the same skin comes in dark slate, light text on dark
// fields, so that it does not glare among the other windows.
struct SkinScheme {
    QColor controlBackground;
    QColor controlText;
    QColor pictureBackground;
    QColor window;
    QColor accent;
    QColor disabledText;
    QColor base;
    QColor alternateBase;
    QColor placeholder;
    QColor light;
    QColor midlight;
    QColor mid;
    QColor dark;
    QColor shadow;
    QColor highlightedText;
    QColor link;
    QColor linkVisited;
    QColor toolTipBase;
    const char *styleSheet;
};

// Only what the palette cannot say: framed groups with a coloured title and a
// quiet status bar. Buttons and fields are left to the palette so applySkin's
// colours show.
const SkinScheme lightScheme{
    QColor(0xF4, 0xF7, 0xFA), QColor(0x1D, 0x27, 0x33), QColor(0xDA, 0xE4, 0xEE), QColor(0xE6, 0xEB, 0xF0),
    QColor(0x2F, 0x62, 0x94), QColor(0x8A, 0x95, 0xA1), QColor(Qt::white),        QColor(0xEE, 0xF2, 0xF6),
    QColor(0x76, 0x83, 0x90), QColor(Qt::white),        QColor(0xEC, 0xF0, 0xF4), QColor(0xB6, 0xC1, 0xCC),
    QColor(0x8C, 0x99, 0xA6), QColor(0x55, 0x60, 0x6B), QColor(Qt::white),        QColor(0x2F, 0x62, 0x94),
    QColor(0x5B, 0x4A, 0x8A), QColor(0xFF, 0xFB, 0xE8),
    "QGroupBox { border: 1px solid #AEBBC8; border-radius: 4px; margin-top: 0.6em; }\n"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 8px; padding: 0 3px; color: #24527F; }\n"
    "QStatusBar { border-top: 1px solid #B6C1CC; }\n"
    "QStatusBar::item { border: none; }\n"
    "QToolTip { border: 1px solid #AEBBC8; padding: 2px; }\n"};

const SkinScheme darkScheme{
    QColor(0x2E, 0x35, 0x3D), QColor(0xE4, 0xE9, 0xEE), QColor(0x38, 0x41, 0x4B), QColor(0x23, 0x28, 0x2E),
    QColor(0x2F, 0x6B, 0xA8), QColor(0x7E, 0x89, 0x95), QColor(0x1A, 0x1E, 0x23), QColor(0x25, 0x2A, 0x30),
    QColor(0x8E, 0x9A, 0xA6), QColor(0x3C, 0x44, 0x4D), QColor(0x34, 0x3B, 0x43), QColor(0x4C, 0x56, 0x61),
    QColor(0x16, 0x19, 0x1D), QColor(0x0B, 0x0D, 0x0F), QColor(Qt::white),        QColor(0x86, 0xB8, 0xEA),
    QColor(0xB8, 0xA2, 0xE6), QColor(0x30, 0x36, 0x3D),
    "QGroupBox { border: 1px solid #4C5661; border-radius: 4px; margin-top: 0.6em; }\n"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 8px; padding: 0 3px; color: #86B8EA; }\n"
    "QStatusBar { border-top: 1px solid #4C5661; }\n"
    "QStatusBar::item { border: none; }\n"
    "QToolTip { border: 1px solid #4C5661; padding: 2px; }\n"};

const SkinScheme &scheme();

QPalette skinPalette()
{
    const SkinScheme &c = scheme();
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.controlText);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Text, c.controlText);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    p.setColor(QPalette::Button, c.controlBackground);
    p.setColor(QPalette::ButtonText, c.controlText);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, c.light);
    p.setColor(QPalette::Midlight, c.midlight);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::Dark, c.dark);
    p.setColor(QPalette::Shadow, c.shadow);
    p.setColor(QPalette::Highlight, c.accent);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    p.setColor(QPalette::Link, c.link);
    p.setColor(QPalette::LinkVisited, c.linkVisited);
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    p.setColor(QPalette::ToolTipText, c.controlText);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, c.window);
    return p;
}


struct EngineState {
    bool running = false;
    QString previousStyle;
    QPalette previousPalette;
    QFont previousFont;
    QString previousStyleSheet;
    // The desktop's colour scheme was dark when the engine started.
    bool dark = false;
};

EngineState &engine()
{
    static EngineState state;
    return state;
}

const SkinScheme &scheme()
{
    return engine().dark ? darkScheme : lightScheme;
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
    const SkinScheme &c = scheme();
    return {c.controlBackground, c.controlText, c.pictureBackground};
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

    // A dark desktop: text lighter than the window it is on.
    const QPalette desktop = state.previousPalette;
    state.dark = desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(skinPalette());
    // The skin's font for every control: under the style sheet a window's
    // own font does not reach every child (a main window's central widget
    // takes the application's).
    QApplication::setFont(windowFont());
    qApp->setStyleSheet(QString::fromLatin1(scheme().styleSheet));
    state.running = true;
}

void stopSkinEngine()
{
    EngineState &state = engine();
    if (!state.running)
        return;
    state.running = false;
    state.dark = false;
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

bool skinIfEnabled(QWidget *window, SkinTwins twins)
{
    if (!processState().skinEnabled)
        return false;
    if (twins == SkinTwins::Add)
        addSkinnedLabels(window);
    applySkin(window);
    return true;
}
