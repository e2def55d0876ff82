#pragma once

// Tests reach a window's controls by the names the program gives them
// (txtMessage, lstPosts2, fileMenuItem3, ...), not through the window's
// insides. Header only: the shared test support does not link the widgets.

#include <QtGlobal>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

namespace named_child_detail {

// The window an object belongs to: the first window above it that is not a
// pop-up (a menu and its items belong to the window of the menu bar).
inline const QWidget *windowOf(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (!object->isWidgetType())
            continue;
        const auto *widget = static_cast<const QWidget *>(object);
        if (widget->isWindow() && widget->windowType() != Qt::Popup)
            return widget;
    }
    return nullptr;
}

// Those of `all` that belong to root's window.
template <typename T>
QList<T *> inWindowOf(const QObject &root, const QList<T *> &all)
{
    const QWidget *own = windowOf(&root);
    QList<T *> found;
    for (T *candidate : all) {
        if (!own || windowOf(candidate) == own)
            found << candidate;
    }
    return found;
}

} // namespace named_child_detail

// The one object of type T named `name` below `root` that belongs to root's
// own window (a dialog parented to the window has controls of the same names
// in a window of its own). A name the window does not have, or has twice, ends
// the test program there with the name: a test must never go on with the
// wrong control or none.
template <typename T = QWidget>
T *child(const QObject &root, const QString &name)
{
    const QList<T *> found = named_child_detail::inWindowOf(root, root.findChildren<T *>(name));
    if (found.size() != 1) {
        qFatal("%lld controls named \"%s\" in the window of %s", static_cast<long long>(found.size()),
               qPrintable(name), qPrintable(root.objectName()));
    }
    return found.first();
}

template <typename T = QWidget>
T *child(const QObject &root, const char *name)
{
    return child<T>(root, QString::fromLatin1(name));
}

template <typename T = QWidget>
T *child(const QObject *root, const char *name)
{
    return child<T>(*root, QString::fromLatin1(name));
}

template <typename T = QWidget>
T *child(const QObject *root, const QString &name)
{
    return child<T>(*root, name);
}

// The one object of type T below `root` in root's own window (a part of the
// window the program does not name, such as its reply schedule); none or two
// end the test program there, as for a name.
template <typename T>
T *only(const QObject &root)
{
    const QList<T *> found = named_child_detail::inWindowOf(root, root.findChildren<T *>());
    if (found.size() != 1)
        qFatal("%lld objects of type %s in the window of %s", static_cast<long long>(found.size()),
               T::staticMetaObject.className(), qPrintable(root.objectName()));
    return found.first();
}
