#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class SkinnedLabel;

// "About <product>": product name, company, version and web address from the
// product identity, beside the product's mark. "OK", Enter, Esc and the
// window's close button discard it.
class frmAbout : public QWidget
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Caption and values from the product identity, then the skin.
    void load();

    SkinnedLabel *Label1 = nullptr;
    SkinnedLabel *lblCompany = nullptr;
    SkinnedLabel *lblVersion = nullptr;
    SkinnedLabel *lblWebsite = nullptr;
    QLabel *lblVersionCaption = nullptr;
    QLabel *lblCompanyCaption = nullptr;
    QLabel *lblWebsiteCaption = nullptr;
    QLabel *Picture1 = nullptr;
    QPushButton *cmdOK = nullptr;
};
