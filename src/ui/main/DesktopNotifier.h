#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// Desktop notifications through the org.freedesktop.Notifications service on
// the session bus. Each notification offers its default action (a click on
// it); activated() reports that click. Without a notification service
// nothing is shown and nothing is reported.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    void notify(const QString &summary, const QString &body);

Q_SIGNALS:
    // The user clicked one of our notifications.
    void activated();

private Q_SLOTS:
    // org.freedesktop.Notifications.ActionInvoked (u id, s action_key)
    void onActionInvoked(uint id, const QString &actionKey);
    // org.freedesktop.Notifications.NotificationClosed (u id, u reason)
    void onNotificationClosed(uint id, uint reason);

private:
    QSet<uint> m_shown;
};
