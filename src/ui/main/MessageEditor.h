#pragma once

#include "webforms/PasteField.h"

#include <QGroupBox>

#include <optional>
#include <utility>

class ComposerSpelling;
class ComposerTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Message Editor" frame of the main window (Frame1): the subject, the
// message body, their two paste buttons and the length as sent. A new editor
// shows the first-use text in the body. "New Message" empties both boxes; what
// they held comes back with Ctrl+Z in either box until something is typed.
class MessageEditor : public QGroupBox
{
    Q_OBJECT
public:
    explicit MessageEditor(QWidget *parent = nullptr);

    // The body with CR LF line breaks, as the rest of the program sees it.
    QString messageBody() const;
    void setMessageBody(const QString &body);
    QString subject() const;
    void setSubject(const QString &subject);

    // Gives the body box this height (twips); the paste button and the length
    // below it move with its lower edge, and the frame grows or shrinks by as
    // much. The designed height is MainDesign::txtMessageHeight.
    void setBodyHeight(int twips);

    // The message's length as sent (converted with the selected format),
    // shown with the subject's.
    void showLength(qsizetype sentCharacters);
    // Spelling marks in both boxes, checked by `spelling`.
    void checkSpelling(ComposerSpelling *spelling);

    // As a click on "Paste" beside the subject or on "Paste Message".
    void pressPaste(PasteField field);

    // Empties both boxes; false when both were empty already (nothing to
    // have back).
    bool newMessage();
    // Puts back what newMessage() emptied; false when there is none.
    bool undoNewMessage();

Q_SIGNALS:
    // A paste button clicked: PasteField::Subject or PasteField::Message.
    void pasteClicked(PasteField field);
    // The subject or the body changed, whatever the cause.
    void subjectChanged();
    void bodyChanged();
    // What New Message emptied can no longer be had back: something was
    // typed, or it was put back.
    void newMessageUndoGone();
    // What New Message emptied is back in the boxes.
    void newMessageBroughtBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPushButton *cmdPaste0 = nullptr; // "Paste" the subject
    QLabel *Label7 = nullptr;
    ComposerTextEdit *txtMessage = nullptr;
    QPushButton *cmdPaste3 = nullptr; // "Paste Message"
    QLabel *lblLength = nullptr;

    // The body and the subject New Message emptied, while they can still be
    // had back.
    std::optional<std::pair<QString, QString>> m_cleared;
};
