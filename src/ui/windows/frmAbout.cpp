#include "ui/windows/frmAbout.h"

#include "app/ProductIdentity.h"
#include "kit/widgets/Controls.h"
#include "kit/widgets/DialogKeys.h"
#include "kit/widgets/Twips.h"
#include "kit/widgets/WindowRole.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinnedLabel.h"
#include "ui/windows/WindowArt.h"

#include <QLabel>
#include <QPushButton>

frmAbout::frmAbout(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAccessibleWindowRole(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixels(5760), twipsToPixels(2520));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(productMark());
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setGeometry(twipsRect(240, 240, 1680, 1680));

    Label1 = makeLabel<SkinnedLabel>(this, "Label1", {}, twipsRect(2160, 240, 3360, 480));
    QFont titleFont = Label1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    lblVersionCaption = makeLabel(this, "Label2", "Version:", twipsRect(2160, 960, 1140, 255));
    lblVersion = makeLabel<SkinnedLabel>(this, "lblVersion", {}, twipsRect(3360, 960, 2160, 255));
    lblCompanyCaption = makeLabel(this, "Label4", "Owned By:", twipsRect(2160, 1320, 1140, 255));
    lblCompany = makeLabel<SkinnedLabel>(this, "lblCompany", {}, twipsRect(3360, 1320, 2160, 255));
    lblWebsiteCaption = makeLabel(this, "Label6", "Website:", twipsRect(2160, 1680, 1140, 255));
    lblWebsite = makeLabel<SkinnedLabel>(this, "lblWebsite", {}, twipsRect(3360, 1680, 2160, 255));
    // The product's own details can be selected and copied.
    for (SkinnedLabel *value : {Label1, lblVersion, lblCompany, lblWebsite})
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // A visible way out; Enter and Esc press it too.
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(cmdOK->text());
    cmdOK->setGeometry(twipsRect(4320, 2040, 1200, 375));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    useDialogKeys(this, cmdOK);
}

void frmAbout::load()
{
    const ProductIdentity &identity = loadProductIdentity();
    setWindowTitle(QStringLiteral("About ") + identity.productName);
    Label1->setText(identity.productName);
    lblCompany->setText(identity.companyName);
    lblVersion->setText(identity.versionText());
    lblWebsite->setText(identity.webAddress);
    Picture1->setAccessibleName(identity.productName);

    skinIfEnabled(this);
}
