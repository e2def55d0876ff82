/*
 * Sorts addresses into those the browser shows itself and those another program may open, and
 * prepares the second kind. GuardedPage takes an address through in a fixed order:
 * browserShowsScheme, judgeExternalAddress, the question to the user, and addressForDesktop only
 * after a yes. The functions keep no state between calls and open nothing themselves.
 */
#include "kit/browser/ExternalAddress.h"

#include <QStringList>
#include <QUrlQuery>
#include <QWebEngineUrlScheme>

bool browserShowsScheme(const QString &scheme)
{
    static const QStringList shown{
        QStringLiteral("http"),       QStringLiteral("https"),      QStringLiteral("ws"),
        QStringLiteral("wss"),        QStringLiteral("file"),       QStringLiteral("data"),
        QStringLiteral("blob"),       QStringLiteral("about"),      QStringLiteral("javascript"),
        QStringLiteral("filesystem"), QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("qrc"),      QStringLiteral("devtools"),
    };
    const QString lower = scheme.toLower();
    if (shown.contains(lower))
        return true;
    // An unregistered scheme comes back as a default object with an empty name.
    return !QWebEngineUrlScheme::schemeByName(lower.toLatin1()).name().isEmpty();
}

ExternalVerdict judgeExternalAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1StringView("file") || scheme == QLatin1StringView("smb"))
        return ExternalVerdict::Never;
    // The path as the desktop would read it: escapes undone, trailing
    // slashes and spaces left out ("x.desktop/", "x.deskto%70").
    QString path = address.path(QUrl::FullyDecoded).trimmed();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Trimmed once more, since dropping the slashes can bare a space: "x.desktop /" has become
    // "x.desktop ".
    if (path.trimmed().endsWith(QLatin1StringView(".desktop"), Qt::CaseInsensitive))
        return ExternalVerdict::Never;
    return ExternalVerdict::Ask;
}

QUrl addressForDesktop(const QUrl &address)
{
    if (address.scheme().compare(QLatin1StringView("mailto"), Qt::CaseInsensitive) != 0 || !address.hasQuery())
        return address;
    // The fields as written, split at "&" (";" too, as some mail programs
    // split there); a field is dropped by its name with the escapes undone,
    // the others are kept byte for byte.
    const QString query = address.query(QUrl::FullyEncoded);
    QStringList kept;
    // For example, "subject=a&attach=b;cc=c" gives "subject=a" and "attach=b;cc=c"; the second
    // loses its first part, and the result is "subject=a&cc=c".
    for (const QString &field : query.split(QLatin1Char('&'))) {
        QStringList parts;
        for (const QString &part : field.split(QLatin1Char(';'))) {
            const QString key = part.section(QLatin1Char('='), 0, 0);
            // Only the copy used for comparing is decoded, so "%61ttach" and "+attach" both match;
            // a part without "=" is all name.
            const QString name = QUrl::fromPercentEncoding(key.toUtf8()).replace(QLatin1Char('+'), QLatin1Char(' '))
                                     .trimmed();
            if (name.compare(QLatin1StringView("attach"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1StringView("attachment"), Qt::CaseInsensitive) == 0)
                continue;
            parts.append(part);
        }
        // A field with nothing left goes with its "&", while one that was empty from the start
        // holds one empty part and stays.
        if (!parts.isEmpty())
            kept.append(parts.join(QLatin1Char(';')));
    }
    QUrl result = address;
    // A null query takes the "?" away as well.
    if (kept.isEmpty())
        result.setQuery(QString());
    else
        result.setQuery(kept.join(QLatin1Char('&')), QUrl::TolerantMode);
    return result;
}

QString externalAddressQuestion(const QUrl &pageUrl, const QUrl &address)
{
    const QString host = pageUrl.host();
    const QString site = host.isEmpty() ? pageUrl.toDisplayString() : pageUrl.scheme() + QStringLiteral("://") + host;
    // One arg() call fills all places in a single pass; chained calls would take an escape such as
    // "%20" inside the address for a place marker.
    return QStringLiteral("The page at %1 wants to open an address with another program.\r\n\r\nScheme: %2\r\n"
                          "Address: %3\r\n\r\nOpen this %2: address with the program your desktop chooses for it?")
        .arg(site, address.scheme(), address.toString(QUrl::FullyEncoded));
}
