#include "ui/main/TrayIcon.h"

#include "app/SettingsKeys.h"
#include "app/SettingsStore.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

std::function<bool()> &availabilityCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

bool trayAvailable()
{
    const std::function<bool()> &check = availabilityCheck();
    return check ? check() : QSystemTrayIcon::isSystemTrayAvailable();
}

void setTrayAvailabilityCheck(std::function<bool()> check)
{
    availabilityCheck() = std::move(check);
}

TrayIcon::TrayIcon(bool available, const QIcon &icon, QObject *parent)
    : QObject(parent)
{
    if (!available)
        return;
    // The menu has no parent widget: it is the tray's, and goes with this.
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    checkNowItem = m_menu->addAction(QStringLiteral("Check now"));
    checkNowItem->setObjectName(QStringLiteral("trayCheckNowItem"));
    countItem = m_menu->addAction(countText(0));
    countItem->setObjectName(QStringLiteral("trayCountItem"));
    // Only says how many; the window shows them.
    countItem->setEnabled(false);
    m_menu->addSeparator();
    keepCheckingItem = m_menu->addAction(QStringLiteral("Keep checking in the background"));
    keepCheckingItem->setObjectName(QStringLiteral("trayKeepCheckingItem"));
    keepCheckingItem->setCheckable(true);
    m_menu->addSeparator();
    showItem = m_menu->addAction(QStringLiteral("Show Quorvant"));
    showItem->setObjectName(QStringLiteral("trayShowItem"));
    exitItem = m_menu->addAction(QStringLiteral("Exit"));
    exitItem->setObjectName(QStringLiteral("trayExitItem"));

    connect(checkNowItem, &QAction::triggered, this, &TrayIcon::checkNowRequested);
    connect(showItem, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(exitItem, &QAction::triggered, this, &TrayIcon::exitRequested);
    connect(keepCheckingItem, &QAction::toggled, this, [](bool on) {
        writeSetting(SettingsKeys::settingsSection, SettingsKeys::keepCheckingInBackground,
                     on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setContextMenu(m_menu);
    m_icon->setToolTip(countText(0));
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showRequested();
    });
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::loadSetting()
{
    if (!keepCheckingItem)
        return;
    const bool on = readSetting(SettingsKeys::settingsSection, SettingsKeys::keepCheckingInBackground,
                                QStringLiteral("0"))
        == QLatin1String("1");
    const QSignalBlocker quiet(keepCheckingItem);
    keepCheckingItem->setChecked(on);
}

bool TrayIcon::keepsChecking() const
{
    return keepCheckingItem && keepCheckingItem->isChecked();
}

void TrayIcon::setNewRepliesCount(int count)
{
    if (!m_icon)
        return;
    countItem->setText(countText(count));
    m_icon->setToolTip(countText(count));
}

QString TrayIcon::countText(int count)
{
    if (count == 0)
        return QStringLiteral("No threads with new replies");
    return count == 1 ? QStringLiteral("1 thread with new replies")
                      : QStringLiteral("%1 threads with new replies").arg(count);
}
