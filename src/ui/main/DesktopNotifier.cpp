/*
 * Sends notifications to the desktop over the session bus and turns a click on one of them into
 * activated(). The server answers Notify with an id, which is kept in m_shown until the server
 * reports that notification closed. Its signals also cover other programs' notifications, so a
 * click counts only when its id is in that set.
 */
#include "ui/main/DesktopNotifier.h"

#include "app/ProductInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{
    // Without a bus no signal is subscribed to; notify() makes the same test again for itself.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The slot is matched by its signature at run time, so its parameters must stay uint and
    // QString.
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The menu entry's name: the desktop shows our icon and groups our
    // notifications with the program.
    hints.insert(QStringLiteral("desktop-entry"), QString::fromUtf8(ProductInfo::appId));
    call << QString::fromUtf8(ProductInfo::productName) // app_name
         << uint(0)                                      // replaces_id
         << QString::fromUtf8(ProductInfo::appId)        // app_icon
         << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")} // actions
         << hints
         << int(-1); // expire_timeout: the server's default
    // Asynchronous: a slow or missing server never holds up the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        // An error reply carries no id, so m_shown stays as it was.
        if (reply.isValid())
            m_shown.insert(reply.value());
        finished->deleteLater();
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (m_shown.contains(id) && actionKey == QLatin1String("default"))
        Q_EMIT activated();
}

void DesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // A closed id is forgotten, since the server may give the number out again. Removing an
    // unknown id does nothing.
    m_shown.remove(id);
}
