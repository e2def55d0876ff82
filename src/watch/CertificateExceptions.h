#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

// A certificate nobody trusts that the user decided to trust for one site:
// the host and port it was shown for and its SHA-256 fingerprint. It stands
// for that certificate on that host and port only: another certificate on
// the same site, or the same certificate on another site, is not trusted by
// it.
struct CertificateException {
    QString host; // lower case
    quint16 port = 443;
    QByteArray sha256; // of the certificate's DER form
    bool operator==(const CertificateException &) const = default;
};

// The certificate exceptions the user made in the browser pane, kept in the
// settings file (section "Settings", key "trustedCertificates") and honoured
// by the browser and by the page-size probe.
class CertificateExceptions : public QObject
{
    Q_OBJECT
public:
    explicit CertificateExceptions(QObject *parent = nullptr);

    static QByteArray fingerprint(const QSslCertificate &certificate);
    // "AB:CD:…", as browsers show a fingerprint.
    static QString fingerprintText(const QByteArray &sha256);

    bool allows(const QString &host, quint16 port, const QSslCertificate &certificate) const;
    QList<CertificateException> entries() const { return m_entries; }

    // Each saves at once.
    void add(const QString &host, quint16 port, const QSslCertificate &certificate);
    void remove(const CertificateException &entry);

    // Reads the settings again.
    void load();

    // The settings value: "host port fingerprint" entries separated by ";".
    static QString encode(const QList<CertificateException> &entries);
    static QList<CertificateException> decode(const QString &text);

    // What the user is shown of a certificate: whom it was issued to and by,
    // its validity and its SHA-256 fingerprint, one line each.
    static QString details(const QSslCertificate &certificate);
    // The warning that asks whether to trust a certificate nobody trusts for
    // host, and the box for an error that cannot be passed.
    static QString warningText(const QString &host, const QString &error, const QSslCertificate &certificate);
    static QString refusalText(const QString &host, const QString &error, const QSslCertificate &certificate);

Q_SIGNALS:
    void changed();

private:
    void save();

    QList<CertificateException> m_entries;
};
