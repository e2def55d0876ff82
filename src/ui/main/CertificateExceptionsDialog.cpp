#include "ui/main/CertificateExceptionsDialog.h"

#include "watch/CertificateExceptions.h"


#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CertificateExceptionsDialog::CertificateExceptionsDialog(CertificateExceptions *exceptions, QWidget *parent)
    : QDialog(parent)
    , m_exceptions(exceptions)
{
    setObjectName(QStringLiteral("frmCertificates"));
    setWindowTitle(QStringLiteral("Certificate Exceptions"));
    auto *label = new QLabel(QStringLiteral("Certificates you chose to trust for a site although nobody vouches for "
                                            "them. Remove one to be asked again."),
                             this);
    label->setWordWrap(true);
    lstCertificates = new QListWidget(this);
    lstCertificates->setObjectName(QStringLiteral("lstCertificates"));
    lstCertificates->setAccessibleName(QStringLiteral("Trusted certificates"));
    label->setBuddy(lstCertificates);
    cmdRemove = new QPushButton(QStringLiteral("&Remove"), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRemove);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lstCertificates);
    layout->addLayout(buttons);
    resize(560, 260);

    connect(cmdRemove, &QPushButton::clicked, this, &CertificateExceptionsDialog::removeSelected);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstCertificates, &QListWidget::itemSelectionChanged, this,
            [this] { cmdRemove->setEnabled(!lstCertificates->selectedItems().isEmpty()); });
    if (m_exceptions)
        connect(m_exceptions, &CertificateExceptions::changed, this, &CertificateExceptionsDialog::fill);
    fill();
}

void CertificateExceptionsDialog::fill()
{
    lstCertificates->clear();
    if (!m_exceptions)
        return;
    for (const CertificateException &entry : m_exceptions->entries()) {
        const QString host = entry.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + entry.host + QLatin1Char(']')
                                                                   : entry.host;
        lstCertificates->addItem(host + QLatin1Char(':') + QString::number(entry.port) + QStringLiteral("  SHA-256 ")
                                 + CertificateExceptions::fingerprintText(entry.sha256));
    }
    cmdRemove->setEnabled(false);
}

void CertificateExceptionsDialog::removeSelected()
{
    const int row = lstCertificates->currentRow();
    if (!m_exceptions || row < 0 || !lstCertificates->currentItem()->isSelected())
        return;
    const QList<CertificateException> entries = m_exceptions->entries();
    if (row < entries.size())
        m_exceptions->remove(entries.at(row));
}
