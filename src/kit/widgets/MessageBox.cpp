#include "kit/widgets/MessageBox.h"

#include "app/ProductInfo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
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

// The text above, the entries in a list below it; the list scrolls, the
// box keeps a size that fits the screen.
std::unique_ptr<QDialog> createListBox(QWidget *parent, const MessageBoxRequest &request)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(dialog.get());
    auto *top = new QHBoxLayout;
    if (request.icon != QMessageBox::NoIcon) {
        auto *icon = new QLabel(dialog.get());
        const int size = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
        icon->setPixmap(QMessageBox::standardIcon(request.icon).scaled(size, size, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *text = new QLabel(request.text, dialog.get());
    text->setObjectName(QStringLiteral("messageText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto *list = new QListWidget(dialog.get());
    list->setObjectName(QStringLiteral("messageItems"));
    list->setAccessibleName(request.text);
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->addItems(request.items);
    layout->addWidget(list, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    layout->addWidget(buttons);
    QSize size(560, 420);
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog->resize(size);
    return dialog;
}

} // namespace

std::unique_ptr<QDialog> createMessageBox(QWidget *parent, const MessageBoxRequest &request)
{
    if (!request.items.isEmpty())
        return createListBox(parent, request);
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

void showMessageBoxWithList(QWidget *parent, const QString &text, const QStringList &items, const QString &title,
                            QMessageBox::Icon icon)
{
    MessageBoxRequest request{text, titleOrDefault(title), icon, items};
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
