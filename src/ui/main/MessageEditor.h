#pragma once

#include <QGroupBox>

class ComposerTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The "Message Editor" frame of the main window (Frame1): the subject, the
// message body and their two paste buttons, which the paste commands drive.
// A new editor shows the first-use text in the body.
class MessageEditor : public QGroupBox
{
    Q_OBJECT
public:
    explicit MessageEditor(QWidget *parent = nullptr);

    // The body with CR LF line breaks, as the rest of the program sees it.
    QString messageBody() const;
    void setMessageBody(const QString &body);

    // Gives the body box this height (twips); the paste button and the length
    // below it move with its lower edge, and the frame grows or shrinks by as
    // much. The designed height is MainDesign::txtMessageHeight.
    void setBodyHeight(int twips);

    QLabel *Label1 = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPushButton *cmdPaste0 = nullptr; // "Paste" the subject
    QLabel *Label7 = nullptr;
    ComposerTextEdit *txtMessage = nullptr;
    QPushButton *cmdPaste3 = nullptr; // "Paste Message"
    // The message's and the subject's length as sent; the window fills it in.
    QLabel *lblLength = nullptr;
};
