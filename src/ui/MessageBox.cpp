#include "ui/MessageBox.h"

#include "app/ProductInfo.h"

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

QuestionHandler &questionHandler()
{
    static QuestionHandler current;
    return current;
}

QString titleOrDefault(const QString &title)
{
    return title.isEmpty() ? QString::fromUtf8(ProductInfo::productName) : title;
}

// Beyond this a plain message box grows taller than the screen; longer texts
// go into a box of the same title whose text scrolls.
constexpr qsizetype longTextLimit = 2000;
constexpr int longTextLineLimit = 30;

std::unique_ptr<QDialog> createScrollingBox(QWidget *parent, const MessageBoxRequest &request)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(dialog.get());
    auto *text = new QPlainTextEdit(dialog.get());
    text->setObjectName(QStringLiteral("messageText"));
    text->setReadOnly(true);
    text->setPlainText(request.text);
    text->setAccessibleName(request.title);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    dialog->resize(560, 420);
    return dialog;
}

} // namespace

std::unique_ptr<QDialog> createMessageBox(QWidget *parent, const MessageBoxRequest &request)
{
    if (request.text.size() > longTextLimit || request.text.count(QLatin1Char('\n')) > longTextLineLimit)
        return createScrollingBox(parent, request);
    auto box = std::make_unique<QMessageBox>(request.icon, request.title, request.text, QMessageBox::Ok, parent);
    // The texts are the user's own (a message, an address, an error
    // description): shown as they are, never taken for markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void showMessageBox(QWidget *parent, const QString &text, const QString &title, QMessageBox::Icon icon)
{
    MessageBoxRequest request{text, titleOrDefault(title), icon};
    if (handler()) {
        handler()(request);
        return;
    }
    createMessageBox(parent, request)->exec();
}

void setMessageBoxHandler(MessageBoxHandler newHandler)
{
    handler() = std::move(newHandler);
}

bool askQuestion(QWidget *parent, const QString &text, const QString &title)
{
    MessageBoxRequest request{text, titleOrDefault(title), QMessageBox::Question};
    if (questionHandler())
        return questionHandler()(request);
    if (handler()) {
        handler()(request);
        return false;
    }
    QMessageBox box(QMessageBox::Question, request.title, request.text, QMessageBox::Yes | QMessageBox::No, parent);
    // The question names a page's host: shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void setQuestionHandler(QuestionHandler newHandler)
{
    questionHandler() = std::move(newHandler);
}
