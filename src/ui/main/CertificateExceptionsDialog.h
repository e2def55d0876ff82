#pragma once

#include <QDialog>
#include <QPointer>

class CertificateExceptions;
class QListWidget;
class QPushButton;

// "Certificate Exceptions" (Tools menu): the certificates the user chose to
// trust for a site in the browser, each with its site and fingerprint, and
// "Remove" to take one back. A removed certificate is asked about again the
// next time the site sends it (the browser keeps its own answer until the
// program ends); threads of that site are no longer checked over it at once.
class CertificateExceptionsDialog : public QDialog
{
    Q_OBJECT
public:
    CertificateExceptionsDialog(CertificateExceptions *exceptions, QWidget *parent = nullptr);

    QListWidget *lstCertificates = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdClose = nullptr;

public Q_SLOTS:
    void removeSelected();

private:
    void fill();

    QPointer<CertificateExceptions> m_exceptions;
};
