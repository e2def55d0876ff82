/*
 * Builds the box for a page's alert, confirm or prompt and turns its end state into a
 * PageDialogAnswer. It also holds the one handler of the program that GuardedPage::runDialog asks
 * in place of a box when it is set. The box neither shows nor deletes itself:
 * GuardedPage::showDialog does both, and reads answer() before letting it go.
 */
#include "kit/browser/PageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Setter and getter share this one object, made on first use; it is empty until a handler is set,
// and an empty one means real boxes.
PageDialogHandler &handlerSlot()
{
    static PageDialogHandler current;
    return current;
}

} // namespace

void setPageDialogHandler(PageDialogHandler handler)
{
    handlerSlot() = std::move(handler);
}

const PageDialogHandler &pageDialogHandler()
{
    return handlerSlot();
}

PageDialog::PageDialog(const PageDialogRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PageDialog"));
    setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(this);

    auto *message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    // The page wrote it: plain text, so it cannot dress up as the program.
    message->setTextFormat(Qt::PlainText);
    message->setText(request.message);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);

    // The field and the check box below exist only when asked for; otherwise their pointers stay
    // null, which answer() tests.
    if (request.kind == PageDialogRequest::Prompt) {
        m_text = new QLineEdit(request.defaultText, this);
        m_text->setObjectName(QStringLiteral("text"));
        m_text->setAccessibleName(request.message);
        layout->addWidget(m_text);
    }
    if (request.offerToStop) {
        m_stop = new QCheckBox(QStringLiteral("Stop further dialogs from this page"), this);
        m_stop->setObjectName(QStringLiteral("stopDialogs"));
        layout->addWidget(m_stop);
    }

    const auto buttons = request.kind == PageDialogRequest::Alert ? QDialogButtonBox::Ok
                                                                  : QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    auto *box = new QDialogButtonBox(buttons, this);
    // Either way the dialog emits finished, which ends the waiting loop in showDialog.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

PageDialogAnswer PageDialog::answer() const
{
    PageDialogAnswer result;
    // The local variable hides QDialog::result(), hence "this->".
    result.accepted = this->result() == QDialog::Accepted;
    if (m_text)
        result.text = m_text->text();
    result.stopDialogs = m_stop && m_stop->isChecked();
    return result;
}
