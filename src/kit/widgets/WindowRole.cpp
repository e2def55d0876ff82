#include "kit/widgets/WindowRole.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <QWidget>

namespace {

const char roleProperty[] = "accessibleWindowRole";

// Qt asks for every object, also for the browser engine's own items, whose
// classes are hidden inside its library; the undefined-behaviour checker cannot
// recognise their type information and reports a valid object as a bad one.
__attribute__((no_sanitize("vptr"))) QAccessibleInterface *windowRoleFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

bool isDialogWindow(const QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    if (qobject_cast<const QDialog *>(window) || window->windowType() == Qt::Dialog)
        return true;
    const QVariant role = window->property(roleProperty);
    return role.isValid() && role.toInt() == static_cast<int>(QAccessible::Dialog);
}

void setAccessibleWindowRole(QWidget *window, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(windowRoleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(roleProperty, static_cast<int>(role));
    // Interfaces are cached per object: one made while the window was being
    // built would keep the old role.
    if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(window)) {
        if (earlier->role() != role)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    }
}
