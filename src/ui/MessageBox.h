#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

// Every message box of the program goes through here, so that tests can
// capture what would have been shown instead of blocking on a modal box.
struct MessageBoxRequest {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows a modal box with a single OK button. An empty title means the
// application's title ("Quorvant").
void showMessageBox(QWidget *parent, const QString &text, const QString &title = {},
                    QMessageBox::Icon icon = QMessageBox::NoIcon);

// The box showMessageBox runs for a request (made but not shown). Its text is
// plain: markup in it is shown as typed, line breaks are kept.
std::unique_ptr<QDialog> createMessageBox(QWidget *parent, const MessageBoxRequest &request);

// Tests install a handler that records the request; an empty handler shows
// real boxes again.
using MessageBoxHandler = std::function<void(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);
