#include "ui/templates/frmCustom.h"

#include "formatting/LinkConversion.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/DialogKeys.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowRole.h"
#include "kit/widgets/WindowFont.h"
#include "ui/skin/Skin.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

struct ColumnPlace {
    const char *header;      // the header label's name
    const char *caption;     // its caption, also the boxes' accessible name
    const char *boxName;     // the control array's name
    int left;
};

// In template field order.
constexpr std::array<ColumnPlace, templateFieldCount> columnPlaces{{
    {"Label1", "Name", "txtName", 240},
    {"Label2", "Link Open", "txtLinkOpen01", 1560},
    {"Label3", "Link Middle", "txtLinkOpen02", 2880},
    {"Label4", "Link End", "txtLinkClose", 4200},
    {"Label5", "Email", "txtMailCall", 5520},
    {"Label15", "Email Open", "txtMailOpen01", 6840},
    {"Label16", "Email Middle", "txtMailOpen02", 8160},
    {"Label17", "Email End", "txtMailClose", 9480},
}};

// The "del" buttons' column, right of the last boxes.
constexpr int delLeft = 10800;

// Positions and sizes are in twips. Columns start 1320 apart and are 1215 wide, leaving a gap of
// 105; the last one ends at 5520 + 1215 = 6735, just left of the "del" buttons at 6840.
constexpr int columnWidth = 1215;
constexpr int headerTop = 1320;
constexpr int firstRowTop = 1560;
constexpr int rowPitch = 360;
constexpr int boxHeight = 285;
constexpr int labelHeight = 255;

// Row 7 starts at 1560 + 360 * 7 = 4080 and its boxes end at 4365, just above the save button at
// 4440, so a larger pitch would run into it.
constexpr int rowTop(int row)
{
    return firstRowTop + rowPitch * row;
}

const char helpText[] =
    "You may use this form to create custom templates for message insertion.  Just enter the name, and the "
    "required parameters.  Your template will then be displayed in the drop down box on the main form.  We "
    "don't recommend changing the default templates, but if they become outdated you may wish to update them.";

// The index is the zero-based row: row 2 of txtName becomes "txtName_2", while that box's
// accessible name is "Name 3".
QString elementName(const char *arrayName, int index)
{
    return QString::fromLatin1(arrayName) + QLatin1Char('_') + QString::number(index);
}

} // namespace

frmCustom::frmCustom(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCustom"));
    setAccessibleWindowRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Custom Message Templates"));
    setFont(windowFont());
    // Taller than the grid and its two controls need, for the https box below them.
    setFixedSize(twipsRect(0, 0, delLeft + 795 + 60, 5235).size());

    Label6 = makeNamedLabel(this, "Label6", helpText, twipsRect(120, 120, 6495, 975));
    Label6->setWordWrap(true);
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The designed box holds the text's five lines exactly: on a desktop with
    // larger text the lines may round a pixel higher than the box grows. The
    // room above the column headers takes it.
    Label6->resize(Label6->width(), std::max(Label6->height(), Label6->heightForWidth(Label6->width())));

    for (int field = 0; field < templateFieldCount; ++field) {
        const ColumnPlace &place = columnPlaces[field];
        columnHeaders[field] = makeNamedLabel(this, place.header, place.caption,
                                              twipsRect(place.left, headerTop, columnWidth, labelHeight));
    }

    for (int row = 0; row < rowCount; ++row) {
        const QString number = QString::number(row + 1);
        rowNumbers[row] = makeNamedLabel(this, QString(QStringLiteral("Label") + QString::number(7 + row)), number,
                                         twipsRect(120, rowTop(row), 135, labelHeight));
        for (int field = 0; field < templateFieldCount; ++field) {
            const ColumnPlace &place = columnPlaces[field];
            auto *box = new QLineEdit(this);
            box->setObjectName(elementName(place.boxName, row));
            box->setAccessibleName(QString::fromLatin1(place.caption) + QLatin1Char(' ') + number);
            box->setGeometry(twipsRect(place.left, rowTop(row), columnWidth, boxHeight));
            column(field)[row] = box;
        }
        auto *del = new QPushButton(QStringLiteral("del"), this);
        del->setObjectName(elementName("cmdDel", row));
        del->setAccessibleName(QStringLiteral("del ") + number);
        del->setGeometry(twipsRect(delLeft, rowTop(row), 795, boxHeight));
        connect(del, &QPushButton::clicked, this, [this, row] { cmdDelClick(row); });
        cmdDel[row] = del;
    }

    Check1 = new QCheckBox(QStringLiteral("Enable changing of default templates"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setAccessibleName(Check1->text());
    Check1->setGeometry(twipsRect(240, 4560, 3615, 255));
    connect(Check1, &QCheckBox::toggled, this, &frmCustom::Check1Click);

    chkLinkHttps = new QCheckBox(QStringLiteral("Also link https:// addresses"), this);
    chkLinkHttps->setObjectName(QStringLiteral("chkLinkHttps"));
    chkLinkHttps->setAccessibleName(chkLinkHttps->text());
    chkLinkHttps->setGeometry(twipsRect(240, 4860, 3615, 255));
    chkLinkHttps->setChecked(linkSchemesSetting() == LinkSchemes::HttpAndHttps);

    Command1 = new QPushButton(QStringLiteral("Save and Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(Command1->text());
    QFont bold = Command1->font();
    bold.setBold(true);
    Command1->setFont(bold);
    Command1->setGeometry(twipsRect(4200, 4440, 2535, 375));
    connect(Command1, &QPushButton::clicked, this, &frmCustom::Command1Click);

    // Discards the edits, as the close box does.
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(cmdCancel->text());
    cmdCancel->setGeometry(twipsRect(4200, 4830, 2535, 375));
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    useDialogKeys(this, Command1);

    // The grid row by row, left to right; then the check boxes and "Save and
    // Close"; the "del" buttons last.
    QList<QWidget *> order;
    for (int row = 0; row < rowCount; ++row) {
        for (int field = 0; field < templateFieldCount; ++field)
            order.append(column(field)[row]);
    }
    order.append(Check1);
    order.append(chkLinkHttps);
    order.append(Command1);
    order.append(cmdCancel);
    for (QPushButton *del : cmdDel)
        order.append(del);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    // The built-in rows start locked, names included.
    for (int row = 0; row < builtInRowCount; ++row)
        txtName[row]->setEnabled(false);
    setBuiltInRowsEnabled(false);

    fillTemplateRows();

    skinIfEnabled(this);
}

frmCustom::TextColumn &frmCustom::column(int field)
{
    switch (field) {
    case 0:
        return txtName;
    case 1:
        return txtLinkOpen01;
    case 2:
        return txtLinkOpen02;
    case 3:
        return txtLinkClose;
    case 4:
        return txtMailCall;
    case 5:
        return txtMailOpen01;
    case 6:
        return txtMailOpen02;
    default:
        return txtMailClose;
    }
}

void frmCustom::fillTemplateRows()
{
    const TemplateTable &table = templateTable();
    for (int row = 0; row < rowCount; ++row) {
        for (int field = 0; field < templateFieldCount; ++field)
            column(field)[row]->setText(templateField(table[row], field));
    }
}

// Writes the locked rows too, from the text their boxes were loaded with. The signal waits until
// all rows are in, so listeners find the whole table updated.
void frmCustom::storeTemplateRows()
{
    TemplateTable &table = templateTable();
    for (int row = 0; row < rowCount; ++row) {
        for (int field = 0; field < templateFieldCount; ++field)
            setTemplateField(table[row], field, column(field)[row]->text());
    }
    Q_EMIT templatesChanged();
}

void frmCustom::setBuiltInRowsEnabled(bool enabled)
{
    // Fields are taken from 1 to leave the name alone; the constructor locks the names separately.
    for (int row = 0; row < builtInRowCount; ++row) {
        for (int field = 1; field < templateFieldCount; ++field)
            column(field)[row]->setEnabled(enabled);
        cmdDel[row]->setEnabled(enabled);
    }
}

void frmCustom::Check1Click()
{
    setBuiltInRowsEnabled(Check1->isChecked());
}

void frmCustom::cmdDelClick(int index)
{
    if (index < 0 || index >= rowCount)
        return;
    // Only the boxes are emptied; the table keeps the row until the grid is stored.
    for (int field = 0; field < templateFieldCount; ++field)
        column(field)[index]->clear();
}

void frmCustom::Command1Click()
{
    // The table must be filled from the grid first, because saveTemplates is given no grid text.
    // Hiding instead of closing avoids WA_DeleteOnClose, so the next show brings back the same
    // boxes and tick state.
    storeTemplateRows();
    saveTemplates();
    saveLinkSchemesSetting(chkLinkHttps->isChecked() ? LinkSchemes::HttpAndHttps : LinkSchemes::Http);
    hide();
}
