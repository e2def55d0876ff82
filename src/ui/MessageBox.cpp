#include "ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

MessageBoxHandler &handler()
{
    static MessageBoxHandler current;
    return current;
}

// Beyond this a plain message box grows taller than the screen; longer texts
// go into a box of the same title whose text scrolls.
constexpr qsizetype longTextLimit = 2000;
constexpr int longTextLineLimit = 30;

void showScrollingBox(QWidget *parent, const MessageBoxRequest &request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("messageText"));
    text->setReadOnly(true);
    text->setPlainText(request.text);
    text->setAccessibleName(request.title);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(560, 420);
    dialog.exec();
}

} // namespace

void showMessageBox(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    MessageBoxRequest request{text, title.isEmpty() ? QStringLiteral("Quorvant") : title, icon};
    if (handler()) {
        handler()(request);
        return;
    }
    if (text.size() > longTextLimit || text.count(QLatin1Char('\n')) > longTextLineLimit) {
        showScrollingBox(parent, request);
        return;
    }
    QMessageBox box(icon, request.title, request.text, QMessageBox::Ok, parent);
    box.exec();
}

void setMessageBoxHandler(MessageBoxHandler newHandler)
{
    handler() = std::move(newHandler);
}
