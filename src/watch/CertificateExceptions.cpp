#include "watch/CertificateExceptions.h"

#include "app/SettingsStore.h"

#include <QCryptographicHash>

namespace {

const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("trustedCertificates");

} // namespace

CertificateExceptions::CertificateExceptions(QObject *parent)
    : QObject(parent)
{
    load();
}

QByteArray CertificateExceptions::fingerprint(const QSslCertificate &certificate)
{
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

QString CertificateExceptions::fingerprintText(const QByteArray &sha256)
{
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

bool CertificateExceptions::allows(const QString &host, quint16 port, const QSslCertificate &certificate) const
{
    const QByteArray sha256 = fingerprint(certificate);
    if (sha256.isEmpty())
        return false;
    return m_entries.contains(CertificateException{host.toLower(), port, sha256});
}

void CertificateExceptions::add(const QString &host, quint16 port, const QSslCertificate &certificate)
{
    const CertificateException entry{host.toLower(), port, fingerprint(certificate)};
    if (entry.host.isEmpty() || entry.sha256.isEmpty() || m_entries.contains(entry))
        return;
    m_entries.append(entry);
    save();
}

void CertificateExceptions::remove(const CertificateException &entry)
{
    if (m_entries.removeAll(entry) > 0)
        save();
}

void CertificateExceptions::load()
{
    m_entries = decode(readSetting(section, key, QString()));
    Q_EMIT changed();
}

void CertificateExceptions::save()
{
    if (m_entries.isEmpty())
        removeSetting(section, key);
    else
        writeSetting(section, key, encode(m_entries));
    Q_EMIT changed();
}

namespace {

QString nameOf(const QSslCertificate &certificate, bool issuer)
{
    const auto field = [&](QSslCertificate::SubjectInfo info) {
        return (issuer ? certificate.issuerInfo(info) : certificate.subjectInfo(info)).join(QStringLiteral(", "));
    };
    const QString common = field(QSslCertificate::CommonName);
    const QString organization = field(QSslCertificate::Organization);
    if (organization.isEmpty())
        return common.isEmpty() ? QStringLiteral("(no name)") : common;
    return common.isEmpty() ? organization : common + QStringLiteral(" (") + organization + QLatin1Char(')');
}

} // namespace

QString CertificateExceptions::details(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return QStringLiteral("The site sent no certificate.");
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm 'UTC'");
    QString text = QStringLiteral("Issued to: ") + nameOf(certificate, false) + QLatin1Char('\n');
    const QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry)
        + certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry);
    if (!names.isEmpty())
        text += QStringLiteral("For: ") + names.join(QStringLiteral(", ")) + QLatin1Char('\n');
    text += QStringLiteral("Issued by: ") + nameOf(certificate, true) + QLatin1Char('\n');
    text += QStringLiteral("Valid from ") + certificate.effectiveDate().toUTC().toString(format) + QStringLiteral(" to ")
        + certificate.expiryDate().toUTC().toString(format) + QLatin1Char('\n');
    text += QStringLiteral("SHA-256 fingerprint: ") + fingerprintText(fingerprint(certificate));
    return text;
}

QString CertificateExceptions::warningText(const QString &host, const QString &error,
                                           const QSslCertificate &certificate)
{
    return QStringLiteral("Warning: the certificate of ") + host + QStringLiteral(" is not trusted.\n") + error
        + QStringLiteral("\n\n") + details(certificate)
        + QStringLiteral("\n\nAnyone between you and the site may be posing as ") + host
        + QStringLiteral(" to read what you send it, your password included. Go on only if you know this is the "
                         "forum's own certificate: compare its fingerprint with the one the forum's owner gives you."
                         "\n\nTrust this certificate for ")
        + host
        + QStringLiteral(" and go on? It is remembered for this site only, in the browser and when threads are "
                         "checked, until you remove it under Tools, Certificate Exceptions.");
}

QString CertificateExceptions::refusalText(const QString &host, const QString &error,
                                           const QSslCertificate &certificate)
{
    return QStringLiteral("The certificate of ") + host + QStringLiteral(" is not trusted.\n") + error
        + QStringLiteral("\n\n") + details(certificate)
        + QStringLiteral("\n\nThis site does not let its certificate errors be passed over, so the page is not shown.");
}

QString CertificateExceptions::encode(const QList<CertificateException> &entries)
{
    QStringList parts;
    for (const CertificateException &entry : entries) {
        parts.append(entry.host + QLatin1Char(' ') + QString::number(entry.port) + QLatin1Char(' ')
                     + QString::fromLatin1(entry.sha256.toHex()));
    }
    return parts.join(QLatin1Char(';'));
}

QList<CertificateException> CertificateExceptions::decode(const QString &text)
{
    QList<CertificateException> entries;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 3)
            continue;
        bool ok = false;
        const uint port = fields.at(1).toUInt(&ok);
        const QByteArray sha256 = QByteArray::fromHex(fields.at(2).toLatin1());
        if (!ok || port < 1 || port > 65535 || sha256.size() != 32)
            continue;
        const CertificateException entry{fields.at(0).toLower(), quint16(port), sha256};
        if (!entries.contains(entry))
            entries.append(entry);
    }
    return entries;
}
