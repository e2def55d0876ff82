#include "ui/main/CommandStrip.h"

#include "formatting/Composer.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

CommandStrip::CommandStrip(QWidget *client)
    : QObject(client)
{
    cmdMessage = makeButton(client, "cmdMessage", "Auto-Insert", twipsRect(60, 60, 1600, 800),
                            "Once you are on the page where you can post your message, click here to insert it.");
    QFont bold = cmdMessage->font();
    bold.setBold(true);
    cmdMessage->setFont(bold);

    Label2 = makeLabel(client, "Label2", "as", twipsRect(1740, 540, 255, 255), Qt::AlignLeft | Qt::AlignTop);

    cmbConvert = new QComboBox(client);
    cmbConvert->setObjectName(QStringLiteral("cmbConvert"));
    cmbConvert->setEditable(true);
    cmbConvert->setInsertPolicy(QComboBox::NoInsert);
    // The selector keeps exactly what the user typed: no completion, and
    // without a completer the combo box matches a typed text against its
    // entries with letter case, so leaving it never turns "HTML" into "html".
    cmbConvert->setCompleter(nullptr);
    cmbConvert->setAccessibleName(QStringLiteral("Format"));
    giveToolTip(cmbConvert, "Select the format you would like to use when your message is inserted.");
    cmbConvert->setGeometry(twipsRect(2100, 480, 1635, 315));
    Label2->setBuddy(cmbConvert);

    cmdPreview = makePictureButton(client, "cmdPreview", "Preview",
                                   "See a preview of your message in the currently selected format",
                                   QStyle::SP_FileDialogContentsView, twipsRect(3840, 60, 800, 800));
    cmdCopy = makePictureButton(client, "cmdCopy", "Copy", "Copy your message to the clipboard in the selected format",
                                QStyle::SP_FileDialogDetailedView, twipsRect(4680, 60, 800, 800));
    cmdSave = makePictureButton(client, "cmdSave", "Save", "Save the current message", QStyle::SP_DialogSaveButton,
                                twipsRect(5520, 60, 800, 800));
    cmdLoad = makePictureButton(client, "cmdLoad", "Load", "Load a saved message", QStyle::SP_DialogOpenButton,
                                twipsRect(6360, 60, 800, 800));
    cmdOptions = makePictureButton(client, "cmdOptions", "Options", "Options", QStyle::SP_FileDialogListView,
                                   twipsRect(7200, 60, 800, 800));
    Command1 = makePictureButton(client, "Command1", "Visit ", "Visit us!", QStyle::SP_DirHomeIcon,
                                 twipsRect(8040, 60, 2000, 795));
    Command1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Command1->setIconSize(QSize(16, 16));

    connect(cmbConvert, &QComboBox::currentTextChanged, this, &CommandStrip::formatChanged);
}

QAbstractButton *CommandStrip::button(Button button) const
{
    switch (button) {
    case Button::AutoInsert:
        return cmdMessage;
    case Button::Preview:
        return cmdPreview;
    case Button::Copy:
        return cmdCopy;
    case Button::Save:
        return cmdSave;
    case Button::Load:
        return cmdLoad;
    case Button::Options:
        return cmdOptions;
    case Button::Visit:
        return Command1;
    }
    return nullptr;
}

void CommandStrip::press(Button which)
{
    button(which)->click();
}

QString CommandStrip::format() const
{
    return cmbConvert->currentText();
}

int CommandStrip::selectorListIndex() const
{
    return ::selectorListIndex(cmbConvert->currentIndex(), cmbConvert->itemText(cmbConvert->currentIndex()),
                               cmbConvert->currentText());
}

void CommandStrip::setFormats(const QStringList &entries)
{
    cmbConvert->clear();
    cmbConvert->addItems(entries);
    cmbConvert->setCurrentIndex(0);
}

void CommandStrip::restoreFormat(const QString &stored)
{
    cmbConvert->setCurrentIndex(restoredSelectorIndex(stored, cmbConvert->count()));
}

void CommandStrip::setWebAddress(const QString &address)
{
    Command1->setText(QLatin1String("Visit ") + address);
}

void CommandStrip::layOut(int visitWidth)
{
    Command1->resize(visitWidth, Command1->height());
}
