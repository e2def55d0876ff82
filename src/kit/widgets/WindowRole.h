#pragma once

#include <QAccessible>

class QWidget;

// Screen readers take a plain top-level QWidget for "filler", not for a
// window. A window built on QWidget announces itself with the role given
// here instead: QAccessible::Window (read as a frame) or QAccessible::Dialog.
// Call it in the window's constructor.
void setAccessibleWindowRole(QWidget *window, QAccessible::Role role);

// Whether a window is one of the program's dialogs: a QDialog (message
// boxes, the browser's page dialogs), a window of type Qt::Dialog, or one that
// announces itself as QAccessible::Dialog.
bool isDialogWindow(const QWidget *window);
