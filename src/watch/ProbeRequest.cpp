/*
 * Splits a watched address into connection target, path and Host line, then builds the GET request
 * and the two error texts from plain values. The functions share no state: the ProbeAddress filled
 * by splitProbeAddress() is all that probeRequestText() needs besides the cookie. Splitting copies
 * characters as they stand, so control characters and spaces are dealt with only when the request
 * text is built.
 */
#include "watch/ProbeRequest.h"

#include <algorithm>

namespace {

// Works on the UTF-8 bytes: a space becomes %20 and CR LF becomes %0D%0A, while "%" passes
// unchanged, so an address that is already encoded is not encoded twice.
QByteArray requestField(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 on would be negative and pass the <= 0x20 test;
        // unsigned, they go out as they are.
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

// A cookie line keeps its spaces; only what could end the line goes.
QByteArray cookieField(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f)
            out += c;
    }
    return out;
}

// "host", "host:port" or "[v6]:port" of an https address. A port that is not
// a number from 1 to 65535 stays part of the host, which then cannot be
// resolved, as an http address's port does.
void splitAuthority(const QString &authority, ProbeAddress &target)
{
    // Without "@" lastIndexOf() gives -1, so mid(0) keeps the whole text.
    QString hostPort = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    target.host = hostPort;
    target.port = 443;
    target.hostHeader = hostPort;
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    // A "]" after the last colon means the colon belongs to a bare "[::1]" and starts no port.
    if (colon < 0 || hostPort.indexOf(QLatin1Char(']'), colon) >= 0)
        return;
    const QString portText = hostPort.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok, 10);
    // toUInt() alone would also take text such as "+443".
    const bool digitsOnly = !portText.isEmpty()
        && std::all_of(portText.cbegin(), portText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digitsOnly || port < 1 || port > 65535)
        return;
    target.port = quint16(port);
    target.host = hostPort.left(colon);
    target.hostHeader = port == 443 ? target.host : hostPort;
}

} // namespace

ProbeAddress splitProbeAddress(const QString &address)
{
    static const QString scheme = QStringLiteral("http://");
    static const QString tlsScheme = QStringLiteral("https://");
    // With no "#", left(-1) returns the whole address.
    const QString withoutFragment = address.left(address.indexOf(QLatin1Char('#')));
    ProbeAddress target;
    target.tls = withoutFragment.startsWith(tlsScheme, Qt::CaseInsensitive);
    QString rest = withoutFragment;
    if (target.tls)
        rest = withoutFragment.mid(tlsScheme.size());
    else if (withoutFragment.startsWith(scheme, Qt::CaseSensitive))
        rest = withoutFragment.mid(scheme.size());
    qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        rest += QLatin1Char('/');
        slash = rest.size() - 1;
    }
    target.path = rest.mid(slash);
    if (target.tls) {
        splitAuthority(rest.left(slash), target);
        if (target.host.startsWith(QLatin1Char('[')) && target.host.endsWith(QLatin1Char(']')))
            target.host = target.host.mid(1, target.host.size() - 2);
    } else {
        target.host = rest.left(slash);
        target.hostHeader = target.host;
    }
    return target;
}

QByteArray probeRequestText(const ProbeAddress &target, const QByteArray &cookieValue)
{
    QByteArray text = "GET " + requestField(target.path) + " HTTP/1.1\r\n"
        + "Host: " + requestField(target.hostHeader) + "\r\n"
        + "Connection: close\r\n"
        + "Accept: */*\r\n";
    if (!cookieValue.isEmpty())
        text += "Cookie: " + cookieField(cookieValue) + "\r\n";
    // The empty line ends the head; without it the server would keep waiting for more.
    return text + "\r\n";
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
