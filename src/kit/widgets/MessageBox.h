#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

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
    // Entries shown below the text, one each in a list that scrolls (a
    // check run's failures): however many there are, the box fits the screen.
    QStringList items;
};

// Shows a modal box with a single OK button. An empty title means the
// application's title ("Quorvant").
void showMessageBox(QWidget *parent, const QString &text, const QString &title = {},
                    QMessageBox::Icon icon = QMessageBox::NoIcon);

// The same with a list of entries below the text.
void showMessageBoxWithList(QWidget *parent, const QString &text, const QStringList &items, const QString &title = {},
                            QMessageBox::Icon icon = QMessageBox::NoIcon);

// The box showMessageBox runs for a request (made but not shown). Its text is
// plain: markup in it is shown as typed, line breaks are kept.
std::unique_ptr<QDialog> createMessageBox(QWidget *parent, const MessageBoxRequest &request);

// Asks a question with the buttons Yes and No (No is the default, and what
// Escape answers); true for Yes. The title is handled as above.
bool askQuestion(QWidget *parent, const QString &text, const QString &title = {});

// Tests install a handler that records the request; an empty handler shows
// real boxes again.
using MessageBoxHandler = std::function<void(const MessageBoxRequest &)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// Tests answer questions with a handler. Without one, while a message box
// handler is installed, the question goes to that handler and is answered No,
// so a test never blocks on a real box.
using QuestionHandler = std::function<bool(const MessageBoxRequest &)>;
void setQuestionHandler(QuestionHandler handler);
