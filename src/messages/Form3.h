#pragma once

#include "messages/MessageRecord.h"

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QToolButton;

// "load a saved message": lists the messages of messages.txt (each by its
// subject or first line and the date saved), shows the clicked
// one in full, puts the double-clicked one into the composer and deletes the
// selected one. Modeless; closing it with the close box destroys it.
class Form3 : public QWidget
{
    Q_OBJECT

public:
    // Builds the dialog (skinned when skinning is on) without filling it;
    // messageBoxParent is the window its message boxes belong to.
    explicit Form3(QWidget *messageBoxParent, QWidget *parent = nullptr);

    // Fills List1 from messages.txt. When there is no file (or it cannot be
    // read) it says so in a message box and returns false: the dialog is then
    // not to be shown.
    bool fillMessageList();

    QLabel *Label2 = nullptr;
    QFrame *Line1 = nullptr;
    // A control array of which only elements 0 and 2 exist.
    std::array<QLabel *, 3> Label1{};
    QListWidget *List1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtSubject = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QToolButton *Command1 = nullptr;

    // The line of messages.txt an entry of List1 stands for.
    static constexpr int storedLineRole = Qt::UserRole + 1;
    static QString storedLine(const QListWidgetItem *item);

public Q_SLOTS:
    // Shows the selected entry in full; with an empty entry or none
    // selected both boxes are empty.
    void List1Click();
    // Offers the selected entry for the composer (messageChosen); the dialog
    // stays open. Nothing happens while no entry is selected.
    void List1DblClick();
    // "delete message": asks first, then deletes the selected entry (and its
    // identical copies); nothing while none is selected.
    void Command1Click();
    // Removes every line equal to the entry at the position (an empty entry
    // when nothing is selected) from the file and refills the list.
    void deleteSavedMessage(int position);

Q_SIGNALS:
    // A saved message goes into the composer: its body always, its subject
    // only when the record has one.
    void messageChosen(const DecodedMessageRecord &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidgetItem *selectedEntry() const;

    QWidget *m_messageBoxParent = nullptr;
};
