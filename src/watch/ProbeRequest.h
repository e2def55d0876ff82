#pragma once

#include <QByteArray>
#include <QString>

// Where a watched page is fetched from: the host the socket connects to and
// the rest of the address (path and query; the fragment is never sent).
struct ProbeAddress {
    QString host;
    QString path;
    // "https://" in any letter case: the page is fetched over TLS from port,
    // the one written in the address or 443.
    bool tls = false;
    quint16 port = 0;
    // What the Host line names: the host, with the port when one other than
    // 443 was written (as a browser sends it).
    QString hostHeader;
};

// "http://" is removed only when written exactly so; an address without "/"
// gets one. A port written after an http host stays part of the host (the
// probe always uses its own port), so such an address cannot be resolved.
// Everything from the first "#" on is dropped.
ProbeAddress splitProbeAddress(const QString &address);

// The GET request sent for a page: the request line and the head lines
// "Host: ", "Connection: close" and "Accept: */*", then a "Cookie: " line
// only when cookieValue is not empty, nothing else.
// Control characters and spaces, which a real address never holds, are
// percent-encoded so that no address can add lines to the request.
QByteArray probeRequestText(const ProbeAddress &target, const QByteArray &cookieValue = {});

// The texts of the probe's two message boxes (titled "Error"): a request that
// could not be started, and a socket error once it was under way.
QString probeStartFailureText(int errorNumber, const QString &description);
QString probeSocketErrorText(int errorNumber, const QString &description);
