#pragma once

#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QStringList>
#include <QUrl>

// The part of the host a site registers: the host's last label before its
// public suffix, with that suffix ("forum.example.co.uk" gives
// "example.co.uk"). An IP address, or a host that is itself a public
// suffix, is its own site. Hosts are compared in lower-case ASCII form, as
// the paste rules compare them. Qt keeps the public suffix list for its
// cookie rules (a cookie may not be set for "co.uk"); that rule is asked.
inline QString registrableDomain(const QString &host)
{
    struct PublicSuffixes : QNetworkCookieJar {
        bool isPublicSuffix(const QString &domain) const
        {
            const QString shown = QUrl::fromAce(domain.toLatin1());
            QNetworkCookie cookie;
            cookie.setDomain(QLatin1Char('.') + shown);
            return !validateCookie(cookie, QUrl(QStringLiteral("http://probe.") + shown + QLatin1Char('/')));
        }
    };
    const QByteArray ace = QUrl::toAce(host.toLower());
    QString ascii = ace.isEmpty() ? host.toLower() : QString::fromLatin1(ace);
    if (ascii.endsWith(QLatin1Char('.')))
        ascii.chop(1);
    if (ascii.isEmpty() || !QHostAddress(ascii).isNull() || ascii.startsWith(QLatin1Char('[')))
        return ascii;
    const QStringList labels = ascii.split(QLatin1Char('.'));
    static const PublicSuffixes suffixes;
    // The longest public suffix; a single label always counts as one (a
    // top-level domain, listed or not).
    qsizetype suffixLabels = 1;
    for (qsizetype count = 2; count <= labels.size(); ++count) {
        if (suffixes.isPublicSuffix(labels.sliced(labels.size() - count).join(QLatin1Char('.'))))
            suffixLabels = count;
    }
    if (suffixLabels >= labels.size())
        return ascii;
    return labels.sliced(labels.size() - suffixLabels - 1).join(QLatin1Char('.'));
}
