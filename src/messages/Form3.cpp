#include "messages/Form3.h"

#include "formatting/Composer.h"
#include "messages/MessageRecord.h"
#include "messages/SavedMessages.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/DialogKeys.h"
#include "kit/widgets/MessageBox.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowRole.h"
#include "kit/widgets/WindowFont.h"
#include "ui/skin/Skin.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

Form3::Form3(QWidget *messageBoxParent, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_messageBoxParent(messageBoxParent)
{
    setObjectName(QStringLiteral("Form3"));
    setAccessibleWindowRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("load a saved message"));
    setFont(windowFont());
    setFixedSize(twipsRect(0, 0, 7410, 5535).size());

    Label2 = makeNamedLabel(this, "Label2", "Saved Messages", twipsRect(60, 0, 5415, 255));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);

    // The rule under the title, from (60, 300) to (2220, 300).
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setGeometry(twipsRect(60, 300, 2160, 15));

    Label1[0] = makeNamedLabel(this, "Label1_0", "double-click the message you wish to load:",
                               twipsRect(60, 420, 6795, 255));
    Label1[2] = makeNamedLabel(this, "Label1_2", "click once to view the entire message",
                               twipsRect(60, 600, 6795, 255));

    List1 = makeList(this, "List1", "Saved messages", twipsRect(0, 960, 7395, 1620));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label3 = makeNamedLabel(this, "Label3", "Subject:", twipsRect(60, 2640, 795, 255));

    // The subject and body boxes only display the clicked message.
    txtSubject = new QLineEdit(this);
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setAccessibleName(QStringLiteral("Subject"));
    txtSubject->setGeometry(twipsRect(900, 2640, 6495, 285));
    txtSubject->setReadOnly(true);
    Label3->setBuddy(txtSubject);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Message"));
    Text1->setGeometry(twipsRect(0, 2940, 7395, 1635));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // A picture button, caption under the picture, like the main window's.
    Command1 = new QToolButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("delete message"));
    Command1->setAccessibleName(QStringLiteral("delete message"));
    Command1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Command1->setIconSize(QSize(24, 24));
    Command1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Command1->setGeometry(twipsRect(60, 4680, 1395, 795));

    setTabOrder(List1, txtSubject);
    setTabOrder(txtSubject, Text1);
    setTabOrder(Text1, Command1);

    // A change of the current entry, by mouse or by keyboard, is a click.
    connect(List1, &QListWidget::itemSelectionChanged, this, &Form3::List1Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form3::List1DblClick);
    // Enter does what a double-click does, for keyboard users.
    List1->installEventFilter(this);
    useDialogKeys(this);
    connect(Command1, &QToolButton::clicked, this, &Form3::Command1Click);

    skinIfEnabled(this);
}

bool Form3::fillMessageList()
{
    const DataFileRead<QStringList> list = readSavedMessages();
    if (list.missing()) {
        List1->clear();
        showMessageBox(m_messageBoxParent, QStringLiteral("you must first save a message before you can load one"));
        return false;
    }
    if (!list.ok) {
        List1->clear();
        showMessageBox(m_messageBoxParent, QStringLiteral("The saved messages could not be read: ") + list.failure.reason);
        return false;
    }
    // After a delete only the rows that went (and any saved since) change;
    // as after a fresh fill, no entry is current or selected. Each entry
    // shows the message's title; the stored line stays with it, for loading
    // and for finding its copies when deleting.
    List1->setCurrentRow(-1);
    List1->clearSelection();
    setListEntries(List1, list.contents, storedLineRole,
                   [](const QString &line) { return messageRecordTitle(decodeMessageRecord(line)); });
    return true;
}

QString Form3::storedLine(const QListWidgetItem *item)
{
    return item->data(storedLineRole).toString();
}

QListWidgetItem *Form3::selectedEntry() const
{
    // The list makes its first entry current when it gets the focus, without
    // selecting it: only an entry the user selected counts.
    QListWidgetItem *item = List1->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void Form3::List1Click()
{
    // The boxes always show the selected entry: nothing (an empty entry, or
    // none selected, as after a delete), or the message in full.
    const QListWidgetItem *item = selectedEntry();
    const DecodedMessageRecord record = item ? decodeMessageRecord(storedLine(item)) : DecodedMessageRecord{};
    Text1->setPlainText(editorLineBreaks(record.bodyCrLf));
    txtSubject->setText(record.subject);
}

void Form3::List1DblClick()
{
    const QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    const DecodedMessageRecord record = decodeMessageRecord(storedLine(item));
    if (record.bodyCrLf.isEmpty()) {
        showMessageBox(m_messageBoxParent, QStringLiteral("cannot insert a blank message"));
        return;
    }
    Q_EMIT messageChosen(record);
}

void Form3::Command1Click()
{
    const QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    // Every copy of the message goes with it: the question says so.
    const QString line = storedLine(item);
    int copies = 0;
    for (int row = 0; row < List1->count(); ++row)
        copies += storedLine(List1->item(row)) == line ? 1 : 0;
    QString question = item->text().isEmpty() ? QStringLiteral("Delete this empty entry?")
                                               : QStringLiteral("Delete the saved message \"%1\"?").arg(item->text());
    if (copies == 2)
        question += QStringLiteral(" An identical copy goes with it.");
    else if (copies > 2)
        question += QStringLiteral(" Its %1 identical copies go with it.").arg(copies - 1);
    if (!askQuestion(m_messageBoxParent, question))
        return;
    deleteSavedMessage(List1->row(item));
}

void Form3::deleteSavedMessage(int position)
{
    const QListWidgetItem *item = List1->item(position);
    const QString entry = item ? storedLine(item) : QString();
    const FileResult deleted = ::deleteSavedMessage(entry);
    if (!deleted.ok) {
        showMessageBox(m_messageBoxParent, QStringLiteral("The message was not deleted: ") + deleted.failure.text());
        return;
    }
    fillMessageList();
}

bool Form3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == List1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Without a selected entry the key is passed on to the list as usual. Key_Enter is the one
        // on the numeric keypad.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedEntry()) {
            List1DblClick();
            // True ends the handling here, so the list does not act on the same key press as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
