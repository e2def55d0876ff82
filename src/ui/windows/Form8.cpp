#include "ui/windows/Form8.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"
#include "kit/widgets/DialogKeys.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowPlacement.h"
#include "kit/widgets/WindowRole.h"
#include "ui/skin/Skin.h"
#include "ui/windows/HelpFile.h"
#include "ui/windows/RtfReader.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QTextEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Marks the dialogs kept on top for the help window, so that only they are
// let down again.
const char aboveHelpProperty[] = "keptAboveHelp";

// Through the native window: changing the widget's flags would re-create a
// shown dialog and hide it. Only the place among the other windows changes.
void keepDialogAbove(QWidget *dialog, bool above)
{
    if (above == dialog->property(aboveHelpProperty).toBool())
        return;
    if (!dialog->windowHandle())
        dialog->winId();
    dialog->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, above);
    dialog->setProperty(aboveHelpProperty, above);
    if (above && dialog->isVisible())
        dialog->raise();
}

void setDialogsAbove(const QWidget *help, bool above)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != help && window->isVisible() && isDialogWindow(window))
            keepDialogAbove(window, above);
        else if (!above && window->property(aboveHelpProperty).toBool())
            keepDialogAbove(window, false);
    }
}

// A help file larger than this is not a help file; reading stops there.
constexpr qint64 maxHelpFileBytes = 16 * 1024 * 1024;

} // namespace

Form8::Form8(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form8"));
    setAccessibleWindowRole(this, QAccessible::Window);
    setWindowTitle(QStringLiteral("Readme/Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(9000), twipsToPixels(7200));

    rtf1 = new QTextEdit(this);
    rtf1->setObjectName(QStringLiteral("rtf1"));
    rtf1->setReadOnly(true);
    rtf1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rtf1->setAccessibleName(QStringLiteral("Help text"));

    Check1 = new QCheckBox(QStringLiteral("Show at Startup"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Only the user's clicks and the load write the setting.
    connect(Check1, &QCheckBox::clicked, this, &Form8::check1Click);

    // Above the other windows only when the user asks for it.
    chkOnTop = new QCheckBox(QStringLiteral("Keep on Top"), this);
    chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    connect(chkOnTop, &QCheckBox::clicked, this, [this](bool ticked) {
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::helpOnTop,
                     ticked ? QStringLiteral("1") : QStringLiteral("0"));
        keepOnTop(ticked);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsToPixels(120), twipsToPixels(120), twipsToPixels(120), twipsToPixels(120));
    layout->addWidget(rtf1, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(Check1);
    boxes->addStretch(1);
    boxes->addWidget(chkOnTop);
    layout->addLayout(boxes);
    useDialogKeys(this);
}

Form8::~Form8()
{
    // The dialogs need not stay above a window that is gone.
    setDialogsAbove(this, false);
}

bool Form8::load()
{
    skinIfEnabled(this, SkinTwins::None);

    m_helpFile = helpFilePath();
    m_hasHelpFile = !m_helpFile.isEmpty();
    if (!m_hasHelpFile) {
        hide();
        return false;
    }

    // A file that cannot be read leaves the viewer empty; a damaged one shows
    // what could be read.
    QFile file(m_helpFile);
    if (file.open(QIODevice::ReadOnly))
        RtfReader::read(file.read(maxHelpFileBytes), rtf1->document());
    rtf1->moveCursor(QTextCursor::Start);

    const bool onTop =
        readSetting(SettingsKeys::settingsSection, SettingsKeys::helpOnTop, QStringLiteral("0")) == QLatin1String("1");
    chkOnTop->setChecked(onTop);
    keepOnTop(onTop);
    restoreWindowPlacement(this, WindowPlacementKeys::help);

    const QString stored = readSetting(SettingsKeys::settingsSection, SettingsKeys::showHelp, showHelpDefault);
    if (const std::optional<bool> ticked = showHelpTicked(stored)) {
        Check1->setChecked(*ticked);
        // Setting the box counts as a click: the value is written back.
        check1Click();
    }
    return true;
}

void Form8::setVisible(bool visible)
{
    if (visible && !m_hasHelpFile)
        return;
    QWidget::setVisible(visible);
}

void Form8::closeEvent(QCloseEvent *event)
{
    saveWindowPlacement(this, WindowPlacementKeys::help);
    QWidget::closeEvent(event);
}

void Form8::keepOnTop(bool onTop)
{
    setAlwaysOnTop(this, onTop);
    // A dialog open now stays above the window, as do those opened later.
    setDialogsAbove(this, onTop);
    if (onTop)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Form8::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before the window is mapped: the desktop puts
    // it in the top layer from the start, and above this window as the newer.
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched != this) {
        auto *window = static_cast<QWidget *>(watched);
        if (isDialogWindow(window))
            keepDialogAbove(window, true);
    }
    return QWidget::eventFilter(watched, event);
}

void Form8::check1Click()
{
    // Not written again when the store holds it already: the help window
    // opens at start-up, and rewriting the settings then costs the time of
    // the whole file (with a large draft in it, a noticeable part of the start).
    writeSettings({{SettingsKeys::settingsSection, SettingsKeys::showHelp,
                    Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}});
}
