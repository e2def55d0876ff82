#include "watch/ProbeRequest.h"

namespace {

QByteArray requestField(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

ProbeAddress splitProbeAddress(const QString &address)
{
    static const QString scheme = QStringLiteral("http://");
    QString rest = address.startsWith(scheme, Qt::CaseSensitive) ? address.mid(scheme.size()) : address;
    qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        rest += QLatin1Char('/');
        slash = rest.size() - 1;
    }
    return {rest.left(slash), rest.mid(slash)};
}

QByteArray probeRequestText(const ProbeAddress &target)
{
    return "GET " + requestField(target.path) + " HTTP/1.1\r\n"
        + "Host: " + requestField(target.host) + "\r\n"
        + "Connection: close\r\n"
        + "Accept: */*\r\n"
        + "\r\n";
}

QString probeStartFailureText(int errorNumber, const QString &description)
{
    return QStringLiteral("An error has occurred.\r\nError #: ") + QString::number(errorNumber)
        + QStringLiteral("\r\nDescription: ") + description;
}

QString probeSocketErrorText(int errorNumber, const QString &description)
{
    return QStringLiteral("Error occurred.\r\nError #: ") + QString::number(errorNumber) + QStringLiteral("\r\n")
        + description;
}
