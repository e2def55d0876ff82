#include "ui/main/MessageEditor.h"

#include "formatting/Composer.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/Twips.h"
#include "ui/main/ComposerTextEdit.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/SpellingHighlighter.h"
#include "ui/main/SubjectSpelling.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Where the controls below the body box are designed, in twips.
constexpr int pasteMessageTop = 2640;
constexpr int lengthTop = 3060;
} // namespace

MessageEditor::MessageEditor(QWidget *parent)
    : QGroupBox(QStringLiteral("Message Editor"), parent)
{
    setObjectName(QStringLiteral("Frame1"));
    resize(twipsToPixels(MainDesign::frame1Width), twipsToPixels(MainDesign::frame1Height));

    Label1 = makeLabel(this, "Label1", "Subject:", twipsRect(120, 360, 735, 255), Qt::AlignLeft | Qt::AlignTop);
    txtSubject = new QLineEdit(this);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setAccessibleName(QStringLiteral("Subject"));
    txtSubject->setGeometry(twipsRect(900, 300, 1995, 285));
    txtSubject->setPlaceholderText(subjectPlaceholder());
    Label1->setBuddy(txtSubject);

    cmdPaste0 = makeButton(this, "cmdPaste0", "Paste", twipsRect(2940, 300, 675, 315),
                           "Click within the Subject field on the form you want to paste into, then click here.");
    cmdPaste0->setAccessibleName(QStringLiteral("Paste Subject"));

    Label7 = makeLabel(this, "Label7", "Message:", twipsRect(120, 660, 975, 195), Qt::AlignLeft | Qt::AlignTop);
    txtMessage = new ComposerTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setAccessibleName(QStringLiteral("Message"));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessage->setTabChangesFocus(true);
    txtMessage->setGeometry(twipsRect(120, 900, 3495, MainDesign::txtMessageHeight));
    txtMessage->setBody(firstUseMessageText());
    Label7->setBuddy(txtMessage);

    cmdPaste3 = makeButton(this, "cmdPaste3", "Paste Message", twipsRect(120, pasteMessageTop, 3495, 375),
                           "Click within the message area on the form you want to paste into, then click here.");

    lblLength = makeLabel(this, "lblLength", "", twipsRect(120, lengthTop, 3495, 480), Qt::AlignLeft | Qt::AlignTop);
    // Its text changes with every edit: the skin leaves it without a twin.
    lblLength->setProperty("skinNoTwin", true);
    // Read out as its current text (a name would hide it).
    lblLength->setAccessibleDescription(QStringLiteral("Length of the message and the subject as sent"));

    connect(cmdPaste0, &QPushButton::clicked, this, [this] { Q_EMIT pasteClicked(PasteField::Subject); });
    connect(cmdPaste3, &QPushButton::clicked, this, [this] { Q_EMIT pasteClicked(PasteField::Message); });
    // What New Message emptied can be had back until something is typed.
    const auto typed = [this] {
        if (m_cleared && !(messageBody().isEmpty() && txtSubject->text().isEmpty())) {
            m_cleared.reset();
            Q_EMIT newMessageUndoGone();
        }
    };
    connect(txtSubject, &QLineEdit::textChanged, this, typed);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, typed);
    connect(txtSubject, &QLineEdit::textChanged, this, &MessageEditor::subjectChanged);
    connect(txtMessage, &QPlainTextEdit::textChanged, this, &MessageEditor::bodyChanged);
    txtMessage->installEventFilter(this);
    txtSubject->installEventFilter(this);
}

QString MessageEditor::messageBody() const
{
    // Reads through body() rather than toPlainText(), which would give bare LF line breaks.
    return txtMessage->body();
}

void MessageEditor::setMessageBody(const QString &body)
{
    txtMessage->setBody(body);
}

void MessageEditor::setBodyHeight(int twips)
{
    const int growth = twips - MainDesign::txtMessageHeight;
    txtMessage->resize(txtMessage->width(), twipsToPixels(twips));
    cmdPaste3->move(cmdPaste3->x(), twipsToPixels(pasteMessageTop + growth));
    lblLength->move(lblLength->x(), twipsToPixels(lengthTop + growth));
    resize(width(), twipsToPixels(MainDesign::frame1Height + growth));
}

QString MessageEditor::subject() const
{
    return txtSubject->text();
}

void MessageEditor::setSubject(const QString &subject)
{
    txtSubject->setText(subject);
}

void MessageEditor::showLength(qsizetype sentCharacters)
{
    lblLength->setText(lengthInViewText(sentCharacters, characterCount(txtSubject->text())));
}

void MessageEditor::checkSpelling(ComposerSpelling *spelling)
{
    // Each belongs to its box.
    new SpellingHighlighter(txtMessage, spelling);
    new SubjectSpelling(txtSubject, spelling);
}

void MessageEditor::pressPaste(PasteField field)
{
    if (field == PasteField::Subject)
        cmdPaste0->click();
    else if (field == PasteField::Message)
        cmdPaste3->click();
}

bool MessageEditor::newMessage()
{
    std::pair<QString, QString> cleared{messageBody(), txtSubject->text()};
    txtMessage->clear();
    txtSubject->clear();
    if (cleared.first.isEmpty() && cleared.second.isEmpty())
        return false;
    m_cleared = std::move(cleared);
    return true;
}

bool MessageEditor::undoNewMessage()
{
    if (!m_cleared)
        return false;
    const auto [body, subject] = *std::exchange(m_cleared, std::nullopt);
    Q_EMIT newMessageUndoGone();
    setMessageBody(body);
    txtSubject->setText(subject);
    Q_EMIT newMessageBroughtBack();
    return true;
}

bool MessageEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Z in the emptied boxes brings back what New Message emptied; once
    // something is typed it is the boxes' own undo again.
    if ((watched == txtMessage || watched == txtSubject) && m_cleared) {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Undo)) {
                key->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo)) {
            undoNewMessage();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
